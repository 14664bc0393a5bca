/*
 * Computes the token a media server expects, independently of the player: the salt comes from
 * KOVRA_TOKEN_SALT only when it holds exactly 16 characters, else from a built-in default. The
 * token is MD5 of salt followed by password, Base64-encoded with padding, then made URL-safe by
 * turning '+' into '-' and '/' into '_'.
 */
#include "access_token.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <stdexcept>

namespace kovra::test {

std::string defaultTokenSalt() {
    const char* value = std::getenv("KOVRA_TOKEN_SALT");
    if (value && std::string(value).size() == 16) return value;
    return "Kv7mQ2pL9xR4tW8z";
}

std::string accessToken(const std::string& salt, const std::string& password) {
    const std::string input = salt + password;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (!EVP_Digest(input.data(), input.size(), digest, &digestLength, EVP_md5(), nullptr))
        throw std::runtime_error("MD5 failed");
    // Four output characters per three input bytes, rounded up, plus the NUL that EVP_EncodeBlock
    // writes. A 16-byte MD5 gives 24 characters.
    unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int length = EVP_EncodeBlock(encoded, digest, static_cast<int>(digestLength));
    std::string token(reinterpret_cast<const char*>(encoded), static_cast<size_t>(length));
    for (char& c : token) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    return token;
}

}  // namespace kovra::test
