/*
 * Computes an MD5 digest in one call through OpenSSL's EVP interface and returns the raw digest
 * bytes, not hex.
 */
#include "md5.h"

#include <openssl/evp.h>

namespace encrypt {

std::string md5Digest(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace encrypt
