// The regular expression that matches an assertion report word for word.
#ifndef KOVRA_TESTS_DEATH_TEST_TEXT_H
#define KOVRA_TESTS_DEATH_TEST_TEXT_H

#include <string>

namespace kovra::test {

inline std::string escape_regex(const std::string& text) {
    static const std::string special = "\\^$.|?*+()[]{}";
    std::string out;
    for (char c : text) {
        if (special.find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

// "Assertion failed: <expression>, file <source>, line <n>"
inline std::string assertion_report(const std::string& expression, const std::string& source) {
    return escape_regex("Assertion failed: " + expression + ", file " + source + ", line ") +
           "[0-9]+";
}

}  // namespace kovra::test

#endif  // KOVRA_TESTS_DEATH_TEST_TEXT_H
