// The strict reader of a listing reply and the JSON texts sent to the scene.
#include "file_info.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

namespace kovra {
namespace {

// Checks readFileEntries, which turns a listing reply into FileInfoStruct values or refuses it
// whole, and FileInfoStructList::GetJson, which writes entries back as JSON text. A valid reply is
// a JSON array of objects or the literal null. Known keys match exactly or ignoring case, and
// sizes are decimal strings within the 64-bit signed range. Any misfit makes the result empty
// rather than partial. The list tests check that written text reads back equal, and the fuzz test
// checks both the reader and the writer against mutated input.
const char* const kFullEntry =
    R"({"fileId":"f1","filePath":"/m/a.mkv","fileSize":"12","isDir":false,)"
    R"("modTime":"2024-01-02T03:04:05Z","name":"a.mkv","isFileBroken":true})";

TEST(ReadFileEntries, ReadsEveryFieldInOrder) {
    // The second entry lacks most keys, so apart from ID and IsDir it keeps default values.
    auto entries = readFileEntries(std::string("[") + kFullEntry +
                                   R"(,{"fileId":"d1","isDir":true,"name":"Dir"}])");
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 2u);
    const FileInfoStruct& file = (*entries)[0];
    EXPECT_EQ(file.ID, "f1");
    EXPECT_EQ(file.FilePath, "/m/a.mkv");
    EXPECT_EQ(file.FileSize, 12);
    EXPECT_FALSE(file.IsDir);
    EXPECT_EQ(file.ModTime, "2024-01-02T03:04:05Z");
    EXPECT_EQ(file.FileName, "a.mkv");
    EXPECT_TRUE(file.IsFileBroken);
    EXPECT_EQ((*entries)[1].ID, "d1");
    EXPECT_TRUE((*entries)[1].IsDir);
}

TEST(ReadFileEntries, AcceptsTheseReplies) {
    struct Case {
        const char* name;
        const char* body;
        size_t count;
    };
    // Each case gives the number of entries expected. Null members and unknown members of any
    // shape are skipped, and the size cases are the two 64-bit signed limits.
    const Case cases[] = {
        {"empty array", "[]", 0},
        {"null literal", "null", 0},
        {"surrounding blanks", " \n[ {} ]\t", 1},
        {"null members keep defaults", R"([{"fileId":null,"fileSize":null,"isDir":null}])", 1},
        {"unknown members of any type",
         R"([{"extra":1.5,"more":{"a":[1,{"b":null}]},"list":[[]],"flag":true,"n":-3}])", 1},
        {"size range ends",
         R"([{"fileSize":"9223372036854775807"},{"fileSize":"-9223372036854775808"}])", 2},
    };
    for (const auto& c : cases) {
        auto entries = readFileEntries(c.body);
        ASSERT_TRUE(entries.has_value()) << c.name;
        EXPECT_EQ(entries->size(), c.count) << c.name;
    }
}

TEST(ReadFileEntries, RefusesTheWholeReplyForOneMisfit) {
    struct Case {
        const char* name;
        const char* body;
    };
    // Each case breaks one rule. A single bad member anywhere refuses the whole reply, including a
    // misfit under a key that matches only when case is ignored.
    const Case cases[] = {
        {"empty body", ""},
        {"not JSON", "<html>"},
        {"object instead of array", R"({"fileId":"a"})"},
        {"string at top", R"("[]")"},
        {"number at top", "0"},
        {"text after the value", "[] []"},
        {"cut short", R"([{"fileId":"a"},{"fileId":)"},
        {"element not an object", R"([{"fileId":"a"},"b"])"},
        {"null element", R"([{"fileId":"a"},null])"},
        {"nested array element", "[[]]"},
        {"size as a bare number", R"([{"fileId":"a","fileSize":12}])"},
        {"size not decimal", R"([{"fileSize":"12kB"}])"},
        {"size with plus", R"([{"fileSize":"+12"}])"},
        {"size with blank", R"([{"fileSize":" 12"}])"},
        {"size empty", R"([{"fileSize":""}])"},
        {"size out of range", R"([{"fileSize":"9223372036854775808"}])"},
        {"size as float text", R"([{"fileSize":"1e3"}])"},
        {"number for a text", R"([{"fileId":7}])"},
        {"object for a text", R"([{"name":{}}])"},
        {"text for a boolean", R"([{"isDir":"true"}])"},
        {"number for a boolean", R"([{"isFileBroken":0}])"},
        {"array for a boolean", R"([{"isDir":[]}])"},
        {"misfit in a later entry", R"([{"fileId":"a"},{"fileId":"b","isDir":1}])"},
        {"misfit under a case-insensitive key", R"([{"FILESIZE":12}])"},
        {"invalid UTF-8", "[{\"name\":\"\xC3\x28\"}]"},
    };
    for (const auto& c : cases) EXPECT_FALSE(readFileEntries(c.body).has_value()) << c.name;
}

TEST(ReadFileEntries, MatchesKeysExactlyFirstThenIgnoringCase) {
    // Every key differs from the wire form only in letter case, yet each field is filled.
    auto entries =
        readFileEntries(R"([{"FileID":"a","FILEPATH":"/p","filesize":"5","IsDir":true,"NAME":"n",)"
                        R"("ISFILEBROKEN":true,"MODTIME":"t"}])");
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1u);
    const FileInfoStruct& e = (*entries)[0];
    EXPECT_EQ(e.ID, "a");
    EXPECT_EQ(e.FilePath, "/p");
    EXPECT_EQ(e.FileSize, 5);
    EXPECT_TRUE(e.IsDir);
    EXPECT_EQ(e.FileName, "n");
    EXPECT_TRUE(e.IsFileBroken);
    EXPECT_EQ(e.ModTime, "t");
}

TEST(ReadFileEntries, LaterMemberForTheSameFieldWinsAndNullKeepsTheEarlierValue) {
    // In the first entry FILEID comes after fileId and overrides it. In the second, a later null
    // leaves "c" in place.
    auto entries = readFileEntries(R"([{"fileId":"a","FILEID":"b"},{"fileId":"c","fileId":null}])");
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ((*entries)[0].ID, "b");
    EXPECT_EQ((*entries)[1].ID, "c");
}

TEST(FileInfoStructList, NeverFilledIsNullAndEmptiedIsEmptyArray) {
    // A list with no data writes null; once its data exists, even with no entries, it writes an
    // empty array.
    FileInfoStructList list;
    EXPECT_EQ(list.GetJson(), "null");
    list.data.emplace();
    EXPECT_EQ(list.GetJson(), "[]");
}

TEST(FileInfoStructList, WritesTheSevenKeysInOrderWithSizeAsString) {
    auto entries = readFileEntries(std::string("[") + kFullEntry + "]");
    ASSERT_TRUE(entries.has_value());
    FileInfoStructList list;
    list.append((*entries)[0]);
    FileInfoStruct second;
    second.ID = "q\"\\\n\xE2\x82\xAC";
    second.FileSize = -1;
    list.append(second);
    // Keys go out in a fixed order with the size as a decimal string, so -1 becomes "-1". Quotes,
    // backslashes and newlines are escaped, and valid multi-byte UTF-8 passes through as is.
    EXPECT_EQ(list.GetJson(),
              R"([{"fileId":"f1","filePath":"/m/a.mkv","fileSize":"12","isDir":false,)"
              R"("modTime":"2024-01-02T03:04:05Z","name":"a.mkv","isFileBroken":true},)"
              R"({"fileId":"q\"\\\n)"
              "\xE2\x82\xAC"
              R"(","filePath":"","fileSize":"-1","isDir":false,"modTime":"","name":"",)"
              R"("isFileBroken":false}])");
}

TEST(FileInfoStructList, WrittenListReadsBackTheSame) {
    auto entries = readFileEntries(std::string("[") + kFullEntry + "]");
    ASSERT_TRUE(entries.has_value());
    FileInfoStructList list;
    for (auto& e : *entries) list.append(e);
    auto again = readFileEntries(list.GetJson());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *entries);
}

TEST(FileInfoStructList, TextThatIsNotUtf8CannotBeWritten) {
    FileInfoStructList list;
    FileInfoStruct entry;
    // A byte that is not valid UTF-8 makes GetJson return an empty text for the whole list, not
    // just that entry.
    entry.FileName = "\xFF";
    list.append(entry);
    EXPECT_EQ(list.GetJson(), "");
}

// Fixed-seed mutations of a valid reply: the reader never crashes, accepts
// only valid JSON, and whatever it accepts writes and reads back the same.
TEST(ReadFileEntries, MutatedRepliesAreReadConsistently) {
    // The seed also holds a key in other letter case and an unknown nested member, so mutations
    // reach those paths too.
    const std::string seed =
        std::string("[") + kFullEntry +
        R"(,{"FileId":"x","fileSize":"-7","isDir":true,"other":[1,{"a":null}]}])";
    // Bytes are picked one at a time, so the multi-byte sequence at the end can be split into
    // invalid UTF-8.
    const std::string alphabet = "[]{}\",:0123456789-.etruflasnIDxyz \\\x7F\xC3\xA9";
    // The fixed seed keeps all 5000 rounds the same on every run.
    std::mt19937 random(20240318);
    int accepted = 0;
    for (int round = 0; round < 5000; ++round) {
        std::string body = seed;
        // Each round makes one to four edits: insert a byte, erase up to eight bytes, or replace
        // one byte.
        for (int edits = 1 + random() % 4; edits > 0; --edits) {
            size_t at = random() % (body.size() + 1);
            switch (random() % 3) {
                case 0:
                    body.insert(at, 1, alphabet[random() % alphabet.size()]);
                    break;
                case 1:
                    // std::string::erase clamps a count that runs past the end, so a cut near the
                    // end is shorter.
                    if (at < body.size()) body.erase(at, 1 + random() % 8);
                    break;
                default:
                    if (at < body.size()) body[at] = alphabet[random() % alphabet.size()];
            }
        }
        auto entries = readFileEntries(body);
        if (!entries) continue;
        ++accepted;
        // Anything the reader accepts must also be valid JSON to nlohmann's parser, called here in
        // its non-throwing form.
        EXPECT_FALSE(nlohmann::json::parse(body, nullptr, false).is_discarded()) << body;
        FileInfoStructList list;
        for (const auto& e : *entries) list.append(e);
        // A list that got no entries has no data and would write null, so an empty array is read
        // back instead.
        auto again = readFileEntries(list.data ? list.GetJson() : "[]");
        ASSERT_TRUE(again.has_value()) << body;
        EXPECT_EQ(*again, *entries) << body;
    }
    // Fails if mutations break nearly every reply, which would leave the round-trip checks with
    // little to check.
    EXPECT_GT(accepted, 100) << "the mutations should keep many replies readable";
}

}  // namespace
}  // namespace kovra
