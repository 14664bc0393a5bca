/*
 * Turns JSON failures into short texts that carry only a byte offset or an exception id, never any
 * of the parsed input.
 */
#include "json_error_text.h"

namespace kovra {

std::string jsonSyntaxErrorText(std::size_t byte) {
    return "not JSON: syntax error at byte " + std::to_string(byte);
}

std::string jsonErrorText(const nlohmann::json::exception& error) {
    if (const auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&error))
        return jsonSyntaxErrorText(parse->byte);
    return "JSON error " + std::to_string(error.id);
}

}  // namespace kovra
