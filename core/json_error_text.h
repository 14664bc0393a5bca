// What went wrong in a JSON text from outside (an announcement, a reply),
// said without quoting the text: the parser's own message repeats the last
// bytes it read, which the sender chose.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace kovra {

// "not JSON: syntax error at byte <byte>".
std::string jsonSyntaxErrorText(std::size_t byte);

// The same for a parse error; "JSON error <id>" for any other.
std::string jsonErrorText(const nlohmann::json::exception& error);

}  // namespace kovra
