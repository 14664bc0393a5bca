// The embedded channel catalogue and its decipher routine.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "catalog_cipher.h"
#include "channel_catalog.h"

namespace {

// Reads the readable source catalogue whole, in binary mode so its bytes compare exactly. A file
// that cannot be opened gives an empty string, which the first test stops on.
std::string readableCatalogue() {
    std::ifstream in(KOVRA_CHANNEL_CATALOG_SOURCE, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ChannelCatalog, DeciphersToTheReadableCatalogue) {
    std::string source = readableCatalogue();
    ASSERT_FALSE(source.empty());
    // The embedded constant must decipher to exactly the bytes of the source file, and the
    // argument must make no difference to the result.
    EXPECT_EQ(cntv::GetCNTV(""), source);
    EXPECT_EQ(cntv::GetCNTV("ignored"), cntv::GetCNTV(""));
}

TEST(ChannelCatalog, HasTheShapeTheSceneReads) {
    // parse throws on text that is not JSON, which fails the test.
    auto catalogue = nlohmann::json::parse(cntv::GetCNTV(""));
    ASSERT_TRUE(catalogue["categories"].is_array());
    std::map<std::string, size_t> streamsPerGroup;
    for (const auto& category : catalogue["categories"]) {
        ASSERT_TRUE(category["channelID"].is_string());
        ASSERT_TRUE(category["streams"].is_array());
        for (const auto& stream : category["streams"]) {
            ASSERT_TRUE(stream["displayName"].is_string());
            ASSERT_TRUE(stream["channelID"].is_string());
            const auto& id = stream["channelID"].get_ref<const std::string&>();
            EXPECT_FALSE(id.empty());
            // IDs go into the lookup query; they must need no escaping.
            EXPECT_EQ(id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"),
                      std::string::npos)
                << id;
        }
        // Counts add up per group key, so two categories with the same channelID sum rather than
        // overwrite. A group that never appears reads as 0 in the checks below.
        streamsPerGroup[category["channelID"]] += category["streams"].size();
    }
    EXPECT_EQ(streamsPerGroup["yangshi"], 15u);  // CCTV-1 to CCTV-15
    EXPECT_GE(streamsPerGroup["weishi"], 10u);
}

TEST(ChannelCatalog, ConstantIsStandardBase64OfTheCipherText) {
    std::string constant = cntv::embeddedChannelCatalog;
    // Padded standard base64 always has a length that is a multiple of 4. The allowed set leaves
    // out the URL-safe '-' and '_'.
    EXPECT_EQ(constant.size() % 4, 0u);
    EXPECT_EQ(constant.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    // This call undoes only the base64 layer, as the "QUJD" case below shows. The bytes beneath
    // must be exactly as long as the readable text and still differ from it.
    std::string cipherText = encrypt::DecryptFromBase64(constant);
    EXPECT_EQ(cipherText.size(), readableCatalogue().size());
    EXPECT_NE(cipherText, readableCatalogue());
}

// Each malformed text must give no bytes at all rather than a partial decode. The cases are a
// foreign character, a length that is not a multiple of four, '=' before the end, too much
// padding, a trailing newline and the URL-safe alphabet.
TEST(CatalogCipher, MalformedBase64GivesNoBytes) {
    for (const char* text : {"QUJD*", "QUJ", "QU=D", "Q===", "QUJD\n", "QUJD====", "-_-_"})
        EXPECT_EQ(encrypt::DecryptFromBase64(text), "") << text;
    EXPECT_EQ(encrypt::DecryptFromBase64("QUJD"), "ABC");
    EXPECT_EQ(encrypt::DecryptFromBase64("QQ=="), "A");
}

// For each length, including lengths either side of 16 and 32, the output must be as long as the
// input, so nothing is prefixed or padded. Decryption must also return the plain text.
TEST(CatalogCipher, OutputHasTheInputsLength) {
    EXPECT_EQ(encrypt::DecryptData(""), "");
    for (size_t length : {1u, 15u, 16u, 17u, 33u, 5000u}) {
        std::string plain(length, 'k');
        std::string cipherText = encrypt::EncryptData(plain);
        ASSERT_EQ(cipherText.size(), length);
        EXPECT_EQ(encrypt::DecryptData(cipherText).size(), length);
        EXPECT_EQ(encrypt::DecryptData(cipherText), plain);
    }
}

}  // namespace
