// The server record's read and written forms, and the list texts.
#include "server_item.h"

#include <gtest/gtest.h>

#include "server_item_list.h"

namespace kovra {
namespace {

// Tests readServerItem, serverItemJson and the list helpers by reading announcement texts over a
// prefilled record, checking that refused texts leave that record unchanged, and comparing written
// JSON byte for byte. Both parameterized suites start from announcementDefaults(), so a key that
// is absent or null shows up as the default IP and Life rather than as an empty value. Each case
// carries a label that becomes its test name, so a failure reports its own case. The list tests
// cover a null list versus an empty one, lookup by id, and a round trip from GetJson back through
// readServerItemArray.
ServerItemStruct announcementDefaults() {
    ServerItemStruct record;
    record.ServerIP = "10.0.0.9";
    record.Life = 3;
    return record;
}

// Aggregate initialization takes the arguments in the struct's member order (id, display name,
// system type, IP, port, Life); the four text members are all std::string, so reordering them in
// the struct would still compile and only these expectations would catch it.
ServerItemStruct makeRecord(std::string id, std::string name, std::string system, std::string ip,
                            int32_t port, int32_t life) {
    return ServerItemStruct{std::move(id), std::move(name), std::move(system), std::move(ip), port,
                            life};
}

// The label is returned by the name generator of the suite below, so it must be a valid test-name
// identifier and unique within the suite.
struct ReadCase {
    const char* label;
    std::string text;
    ServerItemStruct expected;
};

class ReadsAnnouncement : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadsAnnouncement, OverTheDefaults) {
    ServerItemStruct record = announcementDefaults();
    std::string error;
    ASSERT_TRUE(readServerItem(GetParam().text, record, error)) << error;
    EXPECT_EQ(record, GetParam().expected);
}

// Key names match whatever their case, and a later duplicate replaces an earlier one ("a" then
// "ID":"b" gives id b). Both int32 limits are read exactly, -0 reads as 0, and keys nested under
// unknown keys are never taken for real ones.
INSTANTIATE_TEST_SUITE_P(
    ServerItem, ReadsAnnouncement,
    testing::Values(
        ReadCase{
            "AllKeys",
            R"({"id":"a","displayName":"A","systemType":"linux","ip":"192.168.1.5","port":8080,"Life":7})",
            makeRecord("a", "A", "linux", "192.168.1.5", 8080, 7)},
        ReadCase{"KeysInAnyCase",
                 R"({"ID":"a","DisplayName":"B","SYSTEMTYPE":"osx","IP":"host","PORT":1,"life":5})",
                 makeRecord("a", "B", "osx", "host", 1, 5)},
        ReadCase{"NullsKeepDefaults", R"({"id":null,"ip":null,"port":null,"Life":null})",
                 announcementDefaults()},
        ReadCase{"NullLiteralKeepsDefaults", "null", announcementDefaults()},
        ReadCase{"EmptyObjectKeepsDefaults", "{}", announcementDefaults()},
        ReadCase{"UnknownKeysIgnoredWhateverTheirValue",
                 R"({"extra":{"id":[1,{"port":"x"}]},"id":"x","more":[true,null,1.5]})",
                 makeRecord("x", "", "", "10.0.0.9", 0, 3)},
        ReadCase{"LaterKeyWinsAcrossCase", R"({"id":"a","ID":"b"})",
                 makeRecord("b", "", "", "10.0.0.9", 0, 3)},
        ReadCase{"IntegerLimits", R"({"port":-2147483648,"Life":2147483647})",
                 makeRecord("", "", "", "10.0.0.9", -2147483648, 2147483647)},
        ReadCase{"NegativeZero", R"({"port":-0})", makeRecord("", "", "", "10.0.0.9", 0, 3)},
        ReadCase{"WhiteSpaceAround", " \t{\"id\" : \"a\"}\r\n ",
                 makeRecord("a", "", "", "10.0.0.9", 0, 3)},
        ReadCase{"EscapedText", R"({"displayName":"caf\u00e9 \"1\""})",
                 makeRecord("", "caf\xc3\xa9 \"1\"", "", "10.0.0.9", 0, 3)}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.label; });

// Only the text varies, because every refused case must end in the same state: false, an error
// message, and the untouched defaults.
struct RejectCase {
    const char* label;
    std::string text;
};

class RejectsAnnouncement : public testing::TestWithParam<RejectCase> {};

// The unchanged-record check means a read must not store fields before failing: in PortAsString
// the valid "id":"a" comes before the bad port, yet id must stay at its default.
TEST_P(RejectsAnnouncement, AndLeavesTheRecordAlone) {
    ServerItemStruct record = announcementDefaults();
    std::string error;
    EXPECT_FALSE(readServerItem(GetParam().text, record, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(record, announcementDefaults());
}

// Port and Life accept only JSON integers in int32 range, so 1.0, 1e2 and 80.5 are refused, as is
// one past either limit. The top level must be a single object or null, with nothing after it, and
// every string must be valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    ServerItem, RejectsAnnouncement,
    testing::Values(
        RejectCase{"PortAsString", R"({"id":"a","port":"80"})"},
        RejectCase{"PortWithFraction", R"({"port":80.5})"},
        RejectCase{"PortWithExponent", R"({"port":1e2})"},
        RejectCase{"PortAbove32Bits", R"({"port":2147483648})"},
        RejectCase{"LifeBelow32Bits", R"({"Life":-2147483649})"},
        RejectCase{"PortHuge", R"({"port":123456789012345678901234567890})"},
        RejectCase{"PortBoolean", R"({"port":true})"}, RejectCase{"IdNumber", R"({"id":5})"},
        RejectCase{"IdObject", R"({"id":{}})"}, RejectCase{"IpArray", R"({"ip":["a"]})"},
        RejectCase{"LifeWholeFloat", R"({"Life":1.0})"},
        RejectCase{"TextAfterValue", R"({"id":"a"} x)"},
        RejectCase{"TwoValues", R"({"id":"a"}{"id":"b"})"}, RejectCase{"Empty", ""},
        RejectCase{"OnlyBlanks", "   "}, RejectCase{"Array", "[]"},
        RejectCase{"Text", R"("server")"}, RejectCase{"Number", "5"}, RejectCase{"Boolean", "true"},
        RejectCase{"Unclosed", R"({"id":"a")"}, RejectCase{"SingleQuotes", "{'id':'a'}"},
        RejectCase{"TrailingComma", R"({"id":"a",})"}, RejectCase{"NotUtf8", "{\"id\":\"\xff\"}"}),
    [](const testing::TestParamInfo<RejectCase>& info) { return info.param.label; });

// An empty record still writes all six keys, with "" and 0 as values, in the same order and
// spelling the reader accepts, including the capital L of "Life".
TEST(ServerItem, WritesSixKeysInOrderEvenWhenEmpty) {
    EXPECT_EQ(serverItemJson(ServerItemStruct{}).dump(),
              R"({"id":"","displayName":"","systemType":"","ip":"","port":0,"Life":0})");
    EXPECT_EQ(
        serverItemJson(makeRecord("x", "N", "osx", "1.2.3.4", -1, -21)).dump(),
        R"({"id":"x","displayName":"N","systemType":"osx","ip":"1.2.3.4","port":-1,"Life":-21})");
}

// data is an optional vector: disengaged writes "null", engaged but empty writes "[]", and the
// records are joined with commas and no spaces.
TEST(ServerItemList, TellsNeverFilledFromEmptied) {
    serverItemStructList list;
    EXPECT_EQ(list.GetJson(), "null");
    list.data.emplace();
    EXPECT_EQ(list.GetJson(), "[]");
    list.data->push_back(makeRecord("a", "", "", "h", 1, 0));
    list.data->push_back(makeRecord("b", "", "", "h", 2, 0));
    EXPECT_EQ(list.GetJson(),
              R"([{"id":"a","displayName":"","systemType":"","ip":"h","port":1,"Life":0},)"
              R"({"id":"b","displayName":"","systemType":"","ip":"h","port":2,"Life":0}])");
}

// One record with bytes that are not UTF-8 makes the whole list write as "", not a partial array,
// so callers must treat "" as a failed write.
TEST(ServerItemList, GivesEmptyTextWhenARecordIsNotUtf8) {
    serverItemStructList list;
    list.data.emplace();
    list.data->push_back(makeRecord("", "", "", "bad\xff", 1, 0));
    EXPECT_EQ(list.GetJson(), "");
}

// The search is exact and case-sensitive and returns the first index that matches: "a" gives 0 and
// "A" gives 2. An empty id matches a record whose id is empty, and a list with no data gives -1.
TEST(ServerItemList, FindsTheFirstRecordWithTheId) {
    serverItemStructList list;
    EXPECT_EQ(list.FindIndexByServerID(""), -1);
    list.data = {makeRecord("a", "", "", "", 0, 0), makeRecord("", "", "", "", 0, 0),
                 makeRecord("A", "", "", "", 0, 0)};
    EXPECT_EQ(list.FindIndexByServerID("a"), 0);
    EXPECT_EQ(list.FindIndexByServerID("A"), 2);
    EXPECT_EQ(list.FindIndexByServerID(""), 1);
    EXPECT_EQ(list.FindIndexByServerID("b"), -1);
}

// "null" disengages the optional and "[]" leaves it engaged and empty. A null element becomes a
// default-constructed record, not the announcement defaults, and each element is read on its own,
// so unknown keys are skipped there as well.
TEST(ServerItemList, ReadsArraysWithBothEmptyStates) {
    std::optional<std::vector<ServerItemStruct>> records{std::vector<ServerItemStruct>(1)};
    std::string error;
    ASSERT_TRUE(readServerItemArray("null", records, error));
    EXPECT_FALSE(records.has_value());

    ASSERT_TRUE(readServerItemArray("[]", records, error));
    ASSERT_TRUE(records.has_value());
    EXPECT_TRUE(records->empty());

    ASSERT_TRUE(readServerItemArray(R"([null,{"IP":"x","port":3,"other":{}}])", records, error));
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0], ServerItemStruct{});
    EXPECT_EQ((*records)[1], makeRecord("", "", "", "x", 3, 0));

    // Each bad text gets a fresh one-element vector, so the size check shows that a refused array
    // leaves its output exactly as it was.
    for (const char* bad : {"{}", "[1]", "[[]]", R"([{"port":"1"}])", "[", "\"[]\"", ""}) {
        std::optional<std::vector<ServerItemStruct>> untouched{std::vector<ServerItemStruct>(1)};
        EXPECT_FALSE(readServerItemArray(bad, untouched, error)) << bad;
        EXPECT_EQ(untouched->size(), 1u) << bad;
    }
}

// Quotes in a name and a port of 65535 must survive the trip, so GetJson's escaping and
// readServerItemArray's unescaping must agree.
TEST(ServerItemList, WrittenListReadsBackTheSame) {
    serverItemStructList list;
    list.data = {makeRecord("a", "Name \"q\"", "windows", "10.1.2.3", 65535, -4),
                 makeRecord("", "", "", "host.local", 0, 0)};
    std::optional<std::vector<ServerItemStruct>> records;
    std::string error;
    ASSERT_TRUE(readServerItemArray(list.GetJson(), records, error)) << error;
    EXPECT_EQ(records, list.data);
}

}  // namespace
}  // namespace kovra
