// Base64 of RFC 4648, both alphabets, with padding.
#include "base64.h"

#include <gtest/gtest.h>

namespace encrypt {
namespace {

// Checks base64Encode and base64Decode on short vectors in both alphabets, since the expected
// texts use neither of the two characters where the alphabets differ. It then uses bytes that
// encode only to those two characters, where each alphabet must refuse the other's text. The
// malformed inputs cover missing or misplaced padding, data after padding, and any space, newline
// or character outside the alphabet.
TEST(Base64, Rfc4648Vectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [bytes, text] : vectors) {
        for (auto alphabet : {Base64Alphabet::Standard, Base64Alphabet::UrlSafe}) {
            EXPECT_EQ(base64Encode(bytes, alphabet), text);
            EXPECT_EQ(base64Decode(text, alphabet), bytes) << text;
        }
    }
}

TEST(Base64, TheAlphabetsDifferOnlyInTheirLastTwoCharacters) {
    const std::string bytes("\xfb\xff\xbf", 3);
    EXPECT_EQ(base64Encode(bytes, Base64Alphabet::Standard), "+/+/");
    EXPECT_EQ(base64Encode(bytes, Base64Alphabet::UrlSafe), "-_-_");
    EXPECT_EQ(base64Encode(std::string("\xfb\xff", 2), Base64Alphabet::UrlSafe), "-_8=");
    EXPECT_EQ(base64Decode("-_-_", Base64Alphabet::UrlSafe), bytes);
    EXPECT_FALSE(base64Decode("-_-_", Base64Alphabet::Standard));
    EXPECT_FALSE(base64Decode("+/+/", Base64Alphabet::UrlSafe));
}

TEST(Base64, DecodingRefusesMalformedText) {
    for (const char* text :
         {"Zg=", "Zg", "Z===", "====", "Zg==Zg==", "Zm9v!", "Zm 9", "Z=g=", "Zm9v\n"})
        EXPECT_FALSE(base64Decode(text, Base64Alphabet::Standard)) << text;
}

}  // namespace
}  // namespace encrypt
