/*
 * Reads query values and single Range headers by hand. queryValue scans the raw target's query
 * pair by pair and decodes both key and value before comparing, and parseByteRange turns a
 * "bytes=" header into inclusive bounds clamped to the body size.
 */
#include "request_parsing.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace kovra::test {
namespace {

// Decodes "+" as a blank and "%XY" as one byte; a "%" without two hex digits after it is kept as
// it is.
std::string formDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && std::isxdigit(uint8_t(text[i + 1])) &&
                   std::isxdigit(uint8_t(text[i + 2]))) {
            // Two hex digits always fit one byte, e.g. "%2F" gives '/'.
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

bool parseNumber(const std::string& text, uint64_t& value) {
    if (text.empty()) return false;
    // from_chars takes no sign or blank, and it fails on overflow, so " 5", "-5" and a 21-digit
    // number are all rejected.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<std::string> queryValue(const std::string& target, const std::string& key) {
    const size_t mark = target.find('?');
    if (mark == std::string::npos) return std::nullopt;
    const std::string query = target.substr(mark + 1);
    size_t start = 0;
    // The <= makes an empty last pair, as after a trailing "&", still be looked at.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        // A pair without "=" matches its whole text as the key and gives an empty value; the first
        // matching pair wins.
        if (formDecode(pair.substr(0, equals)) == key)
            return equals == std::string::npos ? std::string()
                                               : formDecode(pair.substr(equals + 1));
        start = end + 1;
    }
    return std::nullopt;
}

ByteRange parseByteRange(const std::string& header, uint64_t size) {
    const std::string prefix = "bytes=";
    if (header.compare(0, prefix.size(), prefix) != 0) return {};
    const std::string rangeText = header.substr(prefix.size());
    const size_t dash = rangeText.find('-');
    if (dash == std::string::npos || rangeText.find(',') != std::string::npos) return {};
    const std::string firstText = rangeText.substr(0, dash);
    const std::string lastText = rangeText.substr(dash + 1);
    uint64_t first = 0;
    uint64_t last = 0;
    const bool hasFirst = parseNumber(firstText, first);
    const bool hasLast = parseNumber(lastText, last);
    // Text that is present but not a plain number makes the whole header ignored.
    if ((!hasFirst && !firstText.empty()) || (!hasLast && !lastText.empty())) return {};

    if (!hasFirst) {  // "-N": the last N bytes
        if (!hasLast) return {};
        if (last == 0 || size == 0) return {ByteRange::Unsatisfiable};
        // A suffix longer than the body gives the whole body, e.g. "-500" of 100 bytes gives 0-99,
        // and "-10" gives 90-99.
        return {ByteRange::Partial, size - std::min(last, size), size - 1};
    }
    // A reversed range such as "bytes=9-5" is ignored, not refused.
    if (hasLast && last < first) return {};
    if (first >= size) return {ByteRange::Unsatisfiable};
    // The end is clamped to the last byte, e.g. "bytes=10-" or "bytes=10-5000" of 100 bytes both
    // give 10-99.
    return {ByteRange::Partial, first, hasLast ? std::min(last, size - 1) : size - 1};
}

}  // namespace kovra::test
