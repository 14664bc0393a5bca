#pragma once

#include <string>
#include <string_view>

namespace kovra {

// Decodes an even number of hex digits (either case) into bytes; false on any
// other character or an odd length, leaving `bytes` untouched.
bool decodeHex(std::string_view text, std::string& bytes);

}  // namespace kovra
