#pragma once

#include <string>

namespace encrypt {

// The 16-byte MD5 digest of `bytes`.
std::string md5Digest(const std::string& bytes);

}  // namespace encrypt
