// The password check (GET /ping) against the test media server.
#include "password_check.h"

#include <gtest/gtest.h>

#include "loopback.h"
#include "test_media_server.h"

namespace kovra {
namespace {

using test::Fault;

class PasswordCheckTest : public ::testing::Test {
protected:
    void SetUp() override { server.start(); }

    // Runs pingServer against the fixture's server with stdout captured. Bounds default to the
    // password check's own.
    int32_t ping(const std::string& token, HttpBounds bounds = passwordCheckBounds()) {
        testing::internal::CaptureStdout();
        int32_t status = pingServer(token, "127.0.0.1", server.port(), bounds);
        output = testing::internal::GetCapturedStdout();
        return status;
    }

    test::TestMediaServer server;
    std::string output;
};

// The three pings are recorded in order, so targets[2] is the accepted token's. That token is 24
// characters: the first 22 are unreserved and sent raw, and the padding "==" is sent as %3D%3D.
// The ASSERT guards that split.
TEST_F(PasswordCheckTest, AnswersWithTheServersStatus) {
    server.setPassword("secret");
    const std::string good = server.acceptedToken();
    EXPECT_EQ(ping(""), 401);
    EXPECT_EQ(ping(test::accessToken(test::defaultTokenSalt(), "wrong")), 401);
    EXPECT_EQ(ping(good), 200);
    EXPECT_EQ(output, "");
    auto targets = server.requestTargets();
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0], "/ping?token=");
    ASSERT_EQ(good.substr(22), "==");
    EXPECT_EQ(targets[2], "/ping?token=" + good.substr(0, 22) + "%3D%3D");
}

TEST_F(PasswordCheckTest, ServerWithoutPasswordAcceptsTheEmptyToken) {
    EXPECT_EQ(ping(""), 200);
    EXPECT_EQ(server.requestTargets(), std::vector<std::string>{"/ping?token="});
}

// A 500 is passed back as-is after a single request, with no retry.
TEST_F(PasswordCheckTest, OtherStatusesArePassedOnWithoutRetry) {
    server.setRoute("/ping", 500, "");
    EXPECT_EQ(ping(""), 500);
    EXPECT_EQ(server.requestCount(), 1u);
}

// The status line arrives before the body is cut, and the status alone is the answer.
TEST_F(PasswordCheckTest, ABodyCutShortAfterTheStatusStillGivesTheStatus) {
    server.setRoute("/ping", 200, std::string(200, 'x'));
    server.setFault("/ping", Fault::CutBody);
    EXPECT_EQ(ping(""), 200);
}

TEST_F(PasswordCheckTest, NoAnswerIsMinusOneAndOneLine) {
    struct Case {
        const char* name;
        Fault fault;
    };
    // Keeps the password-check limits but shortens the exchange to 300 ms, so the hang case ends
    // quickly.
    HttpBounds bounds = passwordCheckBounds();
    bounds.exchange = test::shortExchangeBounds().exchange;
    for (const Case& c : {Case{"hang", Fault::Hang}, Case{"garbage", Fault::Garbage}}) {
        server.setGlobalFault(c.fault);
        EXPECT_EQ(ping("", bounds), -1) << c.name;
        ASSERT_FALSE(output.empty()) << c.name;
        EXPECT_EQ(output.front(), '[') << c.name;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << c.name;
    }
}

TEST_F(PasswordCheckTest, OversizedPingBodyIsNoAnswer) {
    // (64u << 10) + 1 is 65537 bytes, one byte over the 65536 cap named in the message.
    server.setRoute("/ping", 200, std::string((64u << 10) + 1, 'x'));
    EXPECT_EQ(ping(""), -1);
    EXPECT_EQ(output, "[reply body larger than 65536 bytes]\n");
}

TEST(PasswordCheck, NothingListeningIsMinusOne) {
    test::RefusingPort refusing;
    testing::internal::CaptureStdout();
    EXPECT_EQ(pingServer("tok", "127.0.0.1", refusing.port(), passwordCheckBounds()), -1);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.front(), '[');
    // The printed line must not contain the token.
    EXPECT_EQ(output.find("tok"), std::string::npos);
}

TEST(PasswordCheck, UnusableAddressIsRefusedBeforeSending) {
    // Each address has a character that would add a path, user info, query or a second word to the
    // host. All get the same single line and -1.
    for (std::string address : {"127.0.0.1/x", "a@127.0.0.1", "127.0.0.1?x", "127.0.0.1 x"}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(pingServer("", address, 80, passwordCheckBounds()), -1) << address;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "[unusable server address]\n");
    }
}

TEST(PasswordCheck, BoundsAreTheListingBoundsWithASmallerBodyCap) {
    HttpBounds bounds = passwordCheckBounds();
    EXPECT_EQ(bounds.connect, std::chrono::seconds(10));
    EXPECT_EQ(bounds.exchange, std::chrono::seconds(10));
    EXPECT_EQ(bounds.overall, std::chrono::seconds(30));
    // 64u << 10 is 65536. Timeouts match the listing defaults; only the body cap is smaller.
    EXPECT_EQ(bounds.maxBodyBytes, 64u << 10);
}

}  // namespace
}  // namespace kovra
