// The channel catalogue's cipher: AES-256 in CFB-128 mode with the build's
// channel catalogue key and IV (KOVRA_CHANNEL_CATALOG_KEY and
// KOVRA_CHANNEL_CATALOG_IV_HEX in CMake). The catalogue is enciphered at build
// time and deciphered on every request; this hides it from casual reading, it
// does not protect it.
#pragma once

#include <string>

namespace encrypt {

// Standard Base64 (RFC 4648, "=" padding) decoded to bytes; malformed text
// gives no bytes at all.
std::string DecryptFromBase64(const std::string& text);

// AES-256-CFB deciphering; the output has exactly the input's length. No
// bytes in, no bytes out.
std::string DecryptData(const std::string& bytes);

// The inverse of DecryptData, used by the build step that embeds the catalogue.
std::string EncryptData(const std::string& bytes);

}  // namespace encrypt
