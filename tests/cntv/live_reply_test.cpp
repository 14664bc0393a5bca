// Reading the live service's reply and writing the playback information.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include "live_playback.h"

namespace cntv {
namespace {

using UrlList = std::vector<std::pair<std::string, std::string>>;

// Flattens the result into kind and address pairs. An absent list gives an empty UrlList, just as
// an empty list would.
UrlList urlsOf(const LivePlaybackStruct& result) {
    UrlList urls;
    if (result.playbackUrlStructList.data)
        for (const auto& u : *result.playbackUrlStructList.data) urls.push_back({u.UrlType, u.Url});
    return urls;
}

// Within one kind the order is not defined: compare each kind as a sorted run.
UrlList sortedWithinKinds(UrlList urls) {
    // flv ranks before hls, and any other kind ranks last. Sorting by rank and then by address
    // makes, for example, hls "z" and hls "b" compare as b then z.
    auto kindRank = [](const std::string& kind) {
        return kind == "flv" ? 0 : kind == "hls" ? 1 : 2;
    };
    std::stable_sort(urls.begin(), urls.end(), [&](const auto& a, const auto& b) {
        return std::make_pair(kindRank(a.first), a.second) <
               std::make_pair(kindRank(b.first), b.second);
    });
    return urls;
}

// `at` only moves forward, so the kinds must appear as runs in the order flv, hls, hds. For
// example, flv, hls, flv fails: the second flv pushes `at` from 1 past the end to 3. An unknown
// kind also fails, and an empty list passes.
bool kindsInOrder(const UrlList& urls) {
    const std::string order[] = {"flv", "hls", "hds"};
    size_t at = 0;
    for (const auto& [kind, url] : urls) {
        while (at < 3 && order[at] != kind) ++at;
        if (at == 3) return false;
    }
    return true;
}

// Only a body that is not JSON prints a line. Valid JSON whose top level is not an object, or
// whose "ack" is not exactly the string "yes", fails without printing.
TEST(ParseLiveSource, FailuresGiveNoResult) {
    struct Case {
        const char* name;
        const char* body;
        bool writesLine;
    };
    const Case cases[] = {
        {"not JSON", "<html>busy</html>", true},
        {"empty body", "", true},
        {"ack upper case", R"({"ack":"YES","hls_url":{"a":"http://h/1.m3u8"}})", false},
        {"ack a number", R"({"ack":1})", false},
        {"ack true", R"({"ack":true})", false},
        {"ack missing", R"({"hls_url":{"a":"http://h/1.m3u8"}})", false},
        {"ack no", R"({"ack":"no"})", false},
        {"top level array", R"([{"ack":"yes"}])", false},
        {"top level string", R"("yes")", false},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        LivePlaybackStruct result = parseCNTVLiveSource(c.body);
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result.Error, "no result") << c.name;
        // A failure leaves no list at all, not an empty one.
        EXPECT_FALSE(result.playbackUrlStructList.data.has_value()) << c.name;
        EXPECT_EQ(!output.empty(), c.writesLine) << c.name << ": " << output;
        if (c.writesLine) {
            EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);
        }
    }
}

// The line must give a position but never echo the body. Positions count from 1 at the first
// unexpected byte: `{"ack":"yes",` is 13 bytes, so 'S' is byte 14. After `{"ack":"yes"}` and a
// space, the trailing 'S' is byte 15.
TEST(ParseLiveSource, TheErrorLineSaysWhereNotWhat) {
    const struct {
        const char* body;
        const char* where;
    } cases[] = {
        {"<html>ServiceWrote</html>", "byte 1"},
        {R"({"ack":"yes",ServiceWrote})", "byte 14"},
        {R"({"ack":"yes"} ServiceWrote)", "byte 15"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        parseCNTVLiveSource(c.body);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(output.find("Serv"), std::string::npos) << output;
        EXPECT_NE(output.find(c.where), std::string::npos) << c.body << ": " << output;
    }
}

TEST(ParseLiveSource, PicksAddressesByKind) {
    struct Case {
        const char* name;
        const char* body;
        UrlList urls;
    };
    // Audio filtering applies to hls only and is case-sensitive: "audio" is dropped there, "Audio"
    // is kept, and an flv audio address is kept. The scheme test ignores case, so "HTTPS" passes,
    // while a scheme-relative "//h/x" is refused.
    const Case cases[] = {
        {"no address members", R"({"ack":"yes"})", {}},
        {"kinds in order flv, hls, hds",
         R"({"hds_url":{"a":"http://h/d"},"hls_url":{"z":"http://h/2.m3u8","b":"http://h/1.m3u8"},)"
         R"("ack":"yes","flv_url":{"x":"http://h/f"}})",
         {{"flv", "http://h/f"},
          {"hls", "http://h/1.m3u8"},
          {"hls", "http://h/2.m3u8"},
          {"hds", "http://h/d"}}},
        {"audio dropped from hls only",
         R"({"ack":"yes","hls_url":{"a":"http://h/audio.m3u8","b":"http://h/Audio.m3u8"},)"
         R"("flv_url":{"c":"http://h/audio.flv"}})",
         {{"flv", "http://h/audio.flv"}, {"hls", "http://h/Audio.m3u8"}}},
        {"non-strings and empty skipped",
         R"({"ack":"yes","flv_url":{"n":5,"o":{},"a":[],"t":true,"z":null,"e":"","ok":"http://h/f"}})",
         {{"flv", "http://h/f"}}},
        {"address members that are no objects",
         R"({"ack":"yes","flv_url":"http://h/f","hls_url":["http://h/1.m3u8"],"hds_url":null})",
         {}},
        {"only http and https addresses",
         R"({"ack":"yes","hls_url":{"a":"file:///etc/passwd","b":"HTTPS://h/1.m3u8",)"
         R"("c":"rtsp://h/x","d":"//h/x","e":"http://h/2.m3u8","f":"javascript:x"}})",
         {{"hls", "HTTPS://h/1.m3u8"}, {"hls", "http://h/2.m3u8"}}},
        {"other members ignored",
         R"({"ack":"yes","public":"1","hls_url":{"a":"http://h/1"}})",
         {{"hls", "http://h/1"}}},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        LivePlaybackStruct result = parseCNTVLiveSource(c.body);
        // A successful parse prints nothing.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
        EXPECT_EQ(result.Error, "") << c.name;
        EXPECT_EQ(result.ChannelID, "") << c.name;
        EXPECT_EQ(result.ChannelName, "") << c.name;
        UrlList urls = urlsOf(result);
        EXPECT_TRUE(kindsInOrder(urls)) << c.name;
        EXPECT_EQ(sortedWithinKinds(urls), c.urls) << c.name;
        // A list exists only when at least one address survives. So {"ack":"yes"} alone gives no
        // list, which is written as null.
        EXPECT_EQ(result.playbackUrlStructList.data.has_value(), !c.urls.empty()) << c.name;
    }
}

// Fixed-seed mutations of a valid reply: no crash, only web addresses, and a
// successful result always writes valid JSON.
TEST(ParseLiveSource, MutatedRepliesStayConsistent) {
    // The seed already holds an hls audio address, a number and an empty string. A successful
    // parse must keep dropping these.
    const std::string seed =
        R"({"ack":"yes","hls_url":{"a":"http://h/1.m3u8","b":"http://h/audio"},)"
        R"("flv_url":{"c":"https://h/f","d":7},"hds_url":{"e":""}})";
    // The alphabet is JSON punctuation plus letters from the keys and values, so many mutations
    // still parse.
    const std::string alphabet = "{}[]\":,yesacklhtp/.0123456789 nul\\";
    // With a fixed seed the 5000 bodies are the same on every run, because std::mt19937's sequence
    // is fixed by the standard.
    std::mt19937 random(1107);
    int succeeded = 0;
    for (int round = 0; round < 5000; ++round) {
        std::string body = seed;
        // Each round makes 1 to 4 edits. Each edit either inserts one character at any position
        // from 0 to size, or erases 1 to 6 characters from `at` (erase stops at the end). A
        // removal drawn at the very end does nothing.
        for (int edits = 1 + random() % 4; edits > 0; --edits) {
            size_t at = random() % (body.size() + 1);
            if (random() % 2) {
                body.insert(at, 1, alphabet[random() % alphabet.size()]);
            } else if (at < body.size()) {
                body.erase(at, 1 + random() % 6);
            }
        }
        testing::internal::CaptureStdout();
        LivePlaybackStruct result = parseCNTVLiveSource(body);
        // The captured text is discarded, but capturing keeps parse messages out of the test log.
        testing::internal::GetCapturedStdout();
        // Failed parses are skipped; only successful results are held to the rules below.
        if (!result.Error.empty()) continue;
        ++succeeded;
        for (const auto& [kind, url] : urlsOf(result)) {
            EXPECT_TRUE(url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) << body;
            EXPECT_FALSE(kind == "hls" && url.find("audio") != std::string::npos) << body;
        }
        auto written = result.MarshalJSON();
        ASSERT_TRUE(written.has_value()) << body;
        // With exceptions turned off, parse returns a discarded value for invalid text instead of
        // throwing.
        EXPECT_FALSE(nlohmann::json::parse(*written, nullptr, false).is_discarded()) << body;
    }
    // Without this floor, mutations that broke every reply would let the checks above pass without
    // checking anything.
    EXPECT_GT(succeeded, 100) << "the mutations should keep many replies readable";
}

// The keys are always written in the order ChannelID, ChannelName, Error, PlaybackInfo. The
// entries keep their insertion order, hls before hds here, and quotes in an address are escaped as
// \".
TEST(LivePlaybackJson, KeysInOrderAndNullWithoutAddresses) {
    LivePlaybackStruct empty;
    EXPECT_EQ(empty.MarshalJSON(),
              R"({"ChannelID":"","ChannelName":"","Error":"","PlaybackInfo":null})");

    LivePlaybackStruct found;
    found.playbackUrlStructList.data.emplace();
    found.playbackUrlStructList.data->push_back({"hls", "http://h/1.m3u8?a=1&b=\"2\""});
    found.playbackUrlStructList.data->push_back({"hds", "http://h/d"});
    EXPECT_EQ(found.MarshalJSON(), R"({"ChannelID":"","ChannelName":"","Error":"","PlaybackInfo":[)"
                                   R"({"UrlType":"hls","Url":"http://h/1.m3u8?a=1&b=\"2\""},)"
                                   R"({"UrlType":"hds","Url":"http://h/d"}]})");
}

TEST(LivePlaybackJson, TextThatIsNotUtf8CannotBeWritten) {
    LivePlaybackStruct result;
    result.playbackUrlStructList.data.emplace();
    result.playbackUrlStructList.data->push_back({"hls", "http://h/\xFF"});
    // 0xFF never occurs in UTF-8, so writing fails and gives no value rather than a string.
    EXPECT_FALSE(result.MarshalJSON().has_value());
}

TEST(LiveLookupBounds, AreTenSecondsToConnectAndFifteenInAll) {
    kovra::HttpBounds bounds = liveLookupBounds();
    EXPECT_EQ(bounds.connect, std::chrono::seconds(10));
    EXPECT_EQ(bounds.overall, std::chrono::seconds(15));
    EXPECT_EQ(bounds.maxRedirects, 10);
    // 1u << 20 is 1,048,576 bytes, the limit the over-1-MiB lookup reply exceeds.
    EXPECT_EQ(bounds.maxBodyBytes, 1u << 20);
}

}  // namespace
}  // namespace cntv
