// Base64 of RFC 4648 with "=" padding, in the standard or the URL-safe alphabet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace encrypt {

enum class Base64Alphabet { Standard, UrlSafe };

std::string base64Encode(std::string_view bytes, Base64Alphabet alphabet);

// Strict: a character outside the alphabet, a length that is not a multiple
// of 4, or misplaced padding gives std::nullopt, never a partial result.
std::optional<std::string> base64Decode(std::string_view text, Base64Alphabet alphabet);

}  // namespace encrypt
