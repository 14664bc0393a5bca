// MD5 against the test suite of RFC 1321.
#include "md5.h"

#include <gtest/gtest.h>

#include "hex_text.h"

namespace encrypt {
namespace {

// Hashes each input with md5Digest and compares the lowercase hex of the raw digest with the
// expected text; the inputs run from the empty string up to an 80-character text longer than one
// 64-byte block.
TEST(Md5, Rfc1321Vectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, digest] : vectors)
        EXPECT_EQ(test::toHex(md5Digest(input)), digest) << input;
}

}  // namespace
}  // namespace encrypt
