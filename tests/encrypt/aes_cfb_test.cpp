// AES in CFB mode with 128-bit feedback against the CFB128 vectors of NIST
// SP 800-38A (F.3.13 to F.3.18).
#include "aes_cfb.h"

#include <gtest/gtest.h>

#include "hex_text.h"

namespace encrypt {
namespace {

using test::fromHex;
using test::toHex;

// Runs the shared IV and four-block plaintext through aesCfbEncrypt and aesCfbDecrypt under one
// 16-byte key and one 32-byte key, in both directions. The results are compared as lowercase hex
// so that a mismatch prints readably. Both functions return something that tests false on refusal
// and can be dereferenced on success; refusal is expected only for wrong key or IV lengths. The
// key, IV and plaintext are written as hex and decoded with fromHex, two digits to a byte.
const std::string iv = "000102030405060708090a0b0c0d0e0f";
const std::string plain =
    "6bc1bee22e409f96e93d7e117393172a"
    "ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef"
    "f69f2445df4f9b17ad2b417be66c3710";

struct Vector {
    const char* label;
    std::string key;
    std::string cipher;
};

class AesCfbVectors : public testing::TestWithParam<Vector> {};

TEST_P(AesCfbVectors, EncipherAndDecipher) {
    const Vector& v = GetParam();
    auto enciphered = aesCfbEncrypt(fromHex(v.key), fromHex(iv), fromHex(plain));
    ASSERT_TRUE(enciphered);
    EXPECT_EQ(toHex(*enciphered), v.cipher);
    auto deciphered = aesCfbDecrypt(fromHex(v.key), fromHex(iv), fromHex(v.cipher));
    ASSERT_TRUE(deciphered);
    EXPECT_EQ(toHex(*deciphered), plain);
}

TEST_P(AesCfbVectors, APartialBlockKeepsItsLength) {
    const Vector& v = GetParam();
    // A stream mode: the first 21 bytes encipher to the first 21 bytes.
    auto enciphered = aesCfbEncrypt(fromHex(v.key), fromHex(iv), fromHex(plain.substr(0, 42)));
    ASSERT_TRUE(enciphered);
    EXPECT_EQ(toHex(*enciphered), v.cipher.substr(0, 42));
    auto deciphered = aesCfbDecrypt(fromHex(v.key), fromHex(iv), *enciphered);
    EXPECT_EQ(toHex(*deciphered), plain.substr(0, 42));
}

// A 24-byte key is refused by the length test below, so only 16- and 32-byte keys appear; the
// labels become the test names.
INSTANTIATE_TEST_SUITE_P(NistSp800_38a, AesCfbVectors,
                         testing::Values(Vector{"Aes128", "2b7e151628aed2a6abf7158809cf4f3c",
                                                "3b3fd92eb72dad20333449f8e83cfb4a"
                                                "c8a64537a0b3a93fcde3cdad9f1ce58b"
                                                "26751f67a3cbb140b1808cf187a4f4df"
                                                "c04b05357c5d1c0eeac4c66f9ff7f2e6"},
                                         Vector{"Aes256",
                                                "603deb1015ca71be2b73aef0857d7781"
                                                "1f352c073b6108d72d9810a30914dff4",
                                                "dc7e84bfda79164b7ecd8486985d3860"
                                                "39ffed143b28b1c832113c6331e5407b"
                                                "df10132415e54b92a13ed0a8267ae2f9"
                                                "75a385741ab9cef82031623d55b1e471"}),
                         [](const testing::TestParamInfo<Vector>& info) {
                             return info.param.label;
                         });

// The result must be engaged as well as empty, which tells an accepted empty input apart from a
// refusal.
TEST(AesCfb, EmptyInputGivesEmptyOutput) {
    auto enciphered = aesCfbEncrypt(std::string(16, 'k'), std::string(16, 'i'), "");
    ASSERT_TRUE(enciphered);
    EXPECT_TRUE(enciphered->empty());
}

// Key lengths one byte either side of 16 and 32 are refused, as are 0 and 24, and the IV must be
// exactly 16 bytes for both functions.
TEST(AesCfb, RefusesKeysAndIvsOfTheWrongLength) {
    for (size_t keyLength : {0, 15, 17, 24, 31, 33})
        EXPECT_FALSE(aesCfbEncrypt(std::string(keyLength, 'k'), std::string(16, 'i'), "x"))
            << keyLength;
    EXPECT_FALSE(aesCfbEncrypt(std::string(16, 'k'), std::string(15, 'i'), "x"));
    EXPECT_FALSE(aesCfbDecrypt(std::string(32, 'k'), std::string(17, 'i'), "x"));
}

}  // namespace
}  // namespace encrypt
