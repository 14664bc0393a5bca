// Comparisons of texts that are matched without regard to ASCII letter case
// (JSON keys of outside replies, address schemes); other bytes compare as they
// are.
#pragma once

#include <string_view>

namespace kovra {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

}  // namespace kovra
