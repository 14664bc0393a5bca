/*
 * Binds the general Base64 and AES-CFB helpers to the catalogue's build-time key and IV. Each
 * failure becomes an empty string, not an error.
 */
#include "catalog_cipher.h"

#include "aes_cfb.h"
#include "base64.h"
#include "catalog_cipher_settings.h"

namespace encrypt {
namespace {

// The length is sizeof less one for the terminating null, not the position of a first zero byte.
std::string catalogKey() { return std::string(kChannelCatalogKey, sizeof kChannelCatalogKey - 1); }

std::string catalogIV() { return std::string(kChannelCatalogIV, sizeof kChannelCatalogIV - 1); }

}  // namespace

std::string DecryptFromBase64(const std::string& text) {
    return base64Decode(text, Base64Alphabet::Standard).value_or(std::string());
}

std::string DecryptData(const std::string& bytes) {
    return aesCfbDecrypt(catalogKey(), catalogIV(), bytes).value_or(std::string());
}

std::string EncryptData(const std::string& bytes) {
    return aesCfbEncrypt(catalogKey(), catalogIV(), bytes).value_or(std::string());
}

}  // namespace encrypt
