/*
 * Percent-escapes bytes for query strings and URL paths using one shared hex writer. queryEscape
 * and unreservedEscape keep the same unreserved set and differ only in that queryEscape writes a
 * blank as '+'. pathSegmentEscape instead escapes a fixed list of bytes and lets everything else
 * through.
 */
#include "query_escape.h"

#include <algorithm>
#include <cstring>

namespace kovra {
namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

void appendPercent(std::string& out, unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    out.push_back('%');
    // The high nibble comes first. For example, byte 0xE9 gives 14 → 'E' and 9 → '9', so it is
    // written as "%E9".
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 0x0F]);
}

}  // namespace

std::string queryEscape(std::string_view value) {
    std::string out;
    // Only the input size is reserved; each escaped byte adds two more characters beyond that.
    out.reserve(value.size());
    for (unsigned char c : value) {
        if (isUnreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            appendPercent(out, c);
        }
    }
    return out;
}

std::string formEncode(std::vector<std::pair<std::string, std::string>> parameters) {
    // The sort is stable, so repeated keys keep their given order. For example,
    // {("b","2"),("a","1")} becomes "a=1&b=2".
    std::stable_sort(parameters.begin(), parameters.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string query;
    for (const auto& [key, value] : parameters) {
        // No '&' is written before the first pair, and an empty list gives "".
        if (!query.empty()) query.push_back('&');
        query += queryEscape(key);
        query.push_back('=');
        query += queryEscape(value);
    }
    return query;
}

std::string pathSegmentEscape(std::string_view segment) {
    std::string out;
    out.reserve(segment.size());
    for (unsigned char c : segment) {
        // Bytes up to 0x20 cover the controls and the blank, and 0x7F and above cover DEL and all
        // non-ASCII bytes. '/' and '+' are not on the list and pass through raw.
        bool neverRaw = c <= 0x20 || c >= 0x7F || std::strchr("%?#[]\"<>\\^`{|}", c) != nullptr;
        if (neverRaw) {
            appendPercent(out, c);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string unreservedEscape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if (isUnreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            appendPercent(out, c);
        }
    }
    return out;
}

}  // namespace kovra
