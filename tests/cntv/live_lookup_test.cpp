// The live lookup against a test live service on 127.0.0.1.
#include <gtest/gtest.h>

#include "live_playback.h"
#include "loopback.h"
#include "test_media_server.h"

namespace cntv {
namespace {

using kovra::test::Fault;

// The path the lookup must request; every test sets its routes and faults on it.
const char* const kLivePath = "/api2/live.do";
// A valid reply holding one hls and one flv address. The expected output lists the flv address
// first.
const char* const kReply =
    R"({"ack":"yes","hls_url":{"hls1":"http://live.example/1.m3u8"},"flv_url":{"flv1":"http://live.example/1.flv"}})";

class LiveLookupTest : public ::testing::Test {
protected:
    // Each test gets a freshly started server, so routes, faults and recorded requests never carry
    // over between tests.
    void SetUp() override { service.start(); }

    // The host is passed as "address:port" with no scheme.
    std::string host() const { return "127.0.0.1:" + std::to_string(service.port()); }

    // Standard output is captured around the call, so tests can check what the lookup printed. The
    // default bounds are the real ones.
    LivePlaybackStruct lookUp(const std::string& channelID,
                              kovra::HttpBounds bounds = liveLookupBounds()) {
        testing::internal::CaptureStdout();
        LivePlaybackStruct result = GetPlaybackStruct(channelID, host(), bounds);
        output = testing::internal::GetCapturedStdout();
        return result;
    }

    kovra::test::TestMediaServer service;
    std::string output;
};

TEST_F(LiveLookupTest, SendsTheQueryWithTheChannelAppended) {
    struct Case {
        std::string channelID;
        std::string target;
    };
    // The channel ID is appended directly after this fixed prefix, so an empty ID sends the prefix
    // alone.
    const std::string prefix = "/api2/live.do?channel=pa://cctv_p2p_hd";
    // The unreserved characters "-_.~" pass as they are. '&', '=', '#', space, '/' and each byte
    // of a UTF-8 character are percent-encoded in upper-case hex. As a result, an ID can neither
    // add a query parameter nor end the query.
    const Case cases[] = {
        {"cctv1", prefix + "cctv1"},
        {"", prefix},
        {"cctv5plus-hd_x.y~", prefix + "cctv5plus-hd_x.y~"},
        {"x&channel=evil#f", prefix + "x%26channel%3Devil%23f"},
        {"a b/\xE5\x8D\xAB", prefix + "a%20b%2F%E5%8D%AB"},
    };
    service.setRoute(kLivePath, 200, kReply);
    for (const auto& c : cases) {
        // Recorded requests are cleared per case, so the next check sees only this lookup's
        // request.
        service.clearRequests();
        EXPECT_EQ(lookUp(c.channelID).Error, "") << c.channelID;
        // ASSERT ends the test before requests()[0] could index an empty list.
        ASSERT_EQ(service.requestCount(), 1u);
        EXPECT_EQ(service.requests()[0].target, c.target);
    }
}

TEST_F(LiveLookupTest, ReadsTheReplyWhateverTheStatus) {
    // The body is read whatever the status code: a 404 or 500 carrying a valid reply still yields
    // both addresses and prints nothing.
    for (int status : {200, 404, 500}) {
        service.setRoute(kLivePath, status, kReply);
        LivePlaybackStruct result = lookUp("cctv1");
        EXPECT_EQ(result.Error, "") << status;
        // ChannelID and ChannelName stay empty even though "cctv1" was asked for.
        EXPECT_EQ(result.MarshalJSON(),
                  R"({"ChannelID":"","ChannelName":"","Error":"","PlaybackInfo":[)"
                  R"({"UrlType":"flv","Url":"http://live.example/1.flv"},)"
                  R"({"UrlType":"hls","Url":"http://live.example/1.m3u8"}]})")
            << status;
        EXPECT_EQ(output, "");
    }
}

TEST_F(LiveLookupTest, FollowsRedirects) {
    // Success through "/elsewhere" shows that the client follows the redirect.
    service.setRedirect(kLivePath, "/elsewhere");
    service.setRoute("/elsewhere", 200, kReply);
    EXPECT_EQ(lookUp("cctv1").Error, "");
}

TEST_F(LiveLookupTest, UnreadableRepliesGiveNoResultAndOneLine) {
    struct Case {
        const char* name;
        std::string body;
        Fault fault;
    };
    // The last body is valid JSON but larger than the 1 << 20 byte body limit, so its size alone
    // makes it unreadable.
    const Case cases[] = {
        {"not JSON", "<html>", Fault::None},
        {"cut short", kReply, Fault::CutBody},
        {"garbage", kReply, Fault::Garbage},
        {"over 1 MiB",
         std::string("{\"ack\":\"yes\",\"x\":\"") + std::string(1u << 20, 'a') + "\"}",
         Fault::None},
    };
    for (const auto& c : cases) {
        service.setRoute(kLivePath, 200, c.body);
        // The same path is reused by every case, so each case sets its fault, Fault::None
        // included, to clear the previous one.
        service.setFault(kLivePath, c.fault);
        EXPECT_EQ(lookUp("cctv1").Error, "no result") << c.name;
        // Each failure must print exactly one line.
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << c.name << ": " << output;
    }
}

TEST_F(LiveLookupTest, HangingServiceIsBounded) {
    service.setFault(kLivePath, Fault::Hang);
    kovra::HttpBounds bounds = liveLookupBounds();
    // The connection succeeds and the reply never comes, so only the overall bound can end the
    // lookup. Shortening it to 300 ms keeps the test quick.
    bounds.overall = std::chrono::milliseconds(300);
    EXPECT_EQ(lookUp("cctv1", bounds).Error, "no result");
    EXPECT_FALSE(output.empty());
}

// No fixture is used: the refused connection needs no server, and stdout is captured by hand.
TEST(LiveLookup, ServiceDownGivesNoResult) {
    kovra::test::RefusingPort refusing;
    testing::internal::CaptureStdout();
    LivePlaybackStruct result = GetPlaybackStruct(
        "cctv1", "127.0.0.1:" + std::to_string(refusing.port()), liveLookupBounds());
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.Error, "no result");
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);
}

}  // namespace
}  // namespace cntv
