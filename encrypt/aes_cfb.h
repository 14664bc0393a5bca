// AES in CFB mode with full-block (128-bit) feedback, the CFB-128 mode of
// NIST SP 800-38A. The output has exactly the input's length.
#pragma once

#include <optional>
#include <string>

namespace encrypt {

// `key` must be 16 bytes (AES-128) or 32 bytes (AES-256), `iv` 16 bytes;
// std::nullopt when the key or IV is refused. Texts hold raw bytes.
std::optional<std::string> aesCfbEncrypt(const std::string& key, const std::string& iv,
                                         const std::string& plain);
std::optional<std::string> aesCfbDecrypt(const std::string& key, const std::string& iv,
                                         const std::string& cipher);

}  // namespace encrypt
