// The HTTP client against the test media server on 127.0.0.1.
#include "http_client.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "loopback.h"
#include "test_media_server.h"

namespace kovra {
namespace {

using test::Fault;

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { server.start(); }
    std::string url(const std::string& pathAndQuery) const {
        return server.baseUrl() + pathAndQuery;
    }

    test::TestMediaServer server;
};

TEST_F(HttpClientTest, ReturnsStatusAndWholeBody) {
    server.setRoute("/data", 200, "0123456789");
    // The query's escapes and the plus sign reach the server unchanged.
    HttpReply reply = httpGet(url("/data?a=%2F&b=+"), HttpBounds{});
    EXPECT_EQ(reply.outcome, HttpOutcome::Complete);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "0123456789");
    EXPECT_TRUE(reply.errors.empty());
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/data?a=%2F&b=+");
}

TEST_F(HttpClientTest, AnyStatusIsAnAnswer) {
    server.setRoute("/err", 500, "oops");
    // A missing route gives 404 and a 500 route keeps its body; both still count as complete
    // answers.
    HttpReply missing = httpGet(url("/missing"), HttpBounds{});
    EXPECT_EQ(missing.outcome, HttpOutcome::Complete);
    EXPECT_EQ(missing.status, 404);
    HttpReply error = httpGet(url("/err"), HttpBounds{});
    EXPECT_EQ(error.status, 500);
    EXPECT_EQ(error.body, "oops");
}

TEST_F(HttpClientTest, SendsNoHeadersOfItsOwnAndUsesNoProxy) {
    // A proxy that does not exist: a request that went to it would fail.
    test::RefusingPort proxy;
    std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port());
    // All three proxy variables point at the refusing port, so a request that succeeds shows none
    // of them was used.
    setenv("http_proxy", proxyUrl.c_str(), 1);
    setenv("HTTP_PROXY", proxyUrl.c_str(), 1);
    setenv("ALL_PROXY", proxyUrl.c_str(), 1);
    server.setRoute("/data", 200, "x");
    HttpReply reply = httpGet(url("/data"), HttpBounds{});
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    unsetenv("ALL_PROXY");

    EXPECT_EQ(reply.outcome, HttpOutcome::Complete);
    ASSERT_EQ(server.requestCount(), 1u);
    const auto requests = server.requests();
    for (const auto& [name, value] : requests[0].headers) {
        // Only Host and Accept may appear, so any other header the client added would fail here.
        EXPECT_TRUE(name == "Host" || name == "Accept") << name << ": " << value;
    }
}

TEST_F(HttpClientTest, FollowsARedirectChainAndCountsTheLastAnswer) {
    // The chain mixes relative and absolute targets and three redirect statuses. The first
    // address's query is not carried to later hops, and the reply is the final route's.
    server.setRedirect("/r1", "/r2", 301);
    server.setRedirect("/r2", url("/r3"), 307);
    server.setRedirect("/r3", "/final", 302);
    server.setRoute("/final", 201, "end");
    HttpReply reply = httpGet(url("/r1?token=abc"), HttpBounds{});
    EXPECT_EQ(reply.outcome, HttpOutcome::Complete);
    EXPECT_EQ(reply.status, 201);
    EXPECT_EQ(reply.body, "end");
    EXPECT_EQ(server.requestTargets(),
              (std::vector<std::string>{"/r1?token=abc", "/r2", "/r3", "/final"}));
}

TEST_F(HttpClientTest, FollowsAtMostTheAllowedNumberOfRedirects) {
    // /h0 -> /h1 -> ... -> /h11: eleven redirects before the answer.
    for (int i = 0; i < 11; ++i)
        server.setRedirect("/h" + std::to_string(i), "/h" + std::to_string(i + 1));
    server.setRoute("/h11", 200, "end");

    // From /h0 the chain needs eleven redirects and fails with the fixed message. From /h1 it
    // needs exactly ten, which is allowed, so ten is the inclusive limit.
    HttpReply tooMany = httpGet(url("/h0"), HttpBounds{});
    EXPECT_EQ(tooMany.outcome, HttpOutcome::Failed);
    ASSERT_EQ(tooMany.errors.size(), 1u);
    EXPECT_EQ(tooMany.errors[0], "stopped after 10 redirects");

    HttpReply tenHops = httpGet(url("/h1"), HttpBounds{});  // ten redirects
    EXPECT_EQ(tenHops.outcome, HttpOutcome::Complete);
    EXPECT_EQ(tenHops.body, "end");
}

TEST_F(HttpClientTest, RedirectLoopFails) {
    server.setRedirect("/a", "/b");
    server.setRedirect("/b", "/a");
    // A two-address loop never reaches an answer, so it ends as Failed.
    EXPECT_EQ(httpGet(url("/a"), HttpBounds{}).outcome, HttpOutcome::Failed);
}

TEST_F(HttpClientTest, RedirectToAnotherSchemeFails) {
    server.setRedirect("/a", "file:///etc/passwd");
    HttpReply reply = httpGet(url("/a"), HttpBounds{});
    EXPECT_EQ(reply.outcome, HttpOutcome::Failed);
    // The redirect to a file address is not followed: only the first request reaches the server.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HttpClientTest, HangingServerFailsWithinTheExchangeBoundOfEveryHop) {
    using namespace std::chrono_literals;
    server.setFault("/slow", Fault::Hang);
    server.setRedirect("/hop", "/slow");
    // Only the exchange bound can end these requests soon: the connect bound
    // (which curl's own total would follow) and the overall one are far away.
    HttpBounds bounds;
    bounds.connect = 30s;
    bounds.exchange = 300ms;
    bounds.overall = 60s;
    const struct {
        const char* path;
        size_t requests;
    } cases[] = {{"/slow", 1}, {"/hop", 2}};
    for (const auto& c : cases) {
        server.clearRequests();
        const auto start = std::chrono::steady_clock::now();
        HttpReply reply = httpGet(url(c.path), bounds);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(reply.outcome, HttpOutcome::Failed) << c.path;
        EXPECT_EQ(reply.errors, std::vector<std::string>{"no complete reply within the time limit"})
            << c.path;
        EXPECT_EQ(server.requestCount(), c.requests) << c.path;
        // The margin is for a loaded machine; without the exchange bound the
        // request would last the 30-second connect bound and more.
        EXPECT_GE(took, bounds.exchange) << c.path;
        EXPECT_LT(took, bounds.exchange + 15s) << c.path;
    }
}

TEST_F(HttpClientTest, OverallBoundEndsAHangEvenWithoutAnExchangeBound) {
    server.setFault("/slow", Fault::Hang);
    HttpBounds bounds;
    // A zero exchange bound switches that bound off here, leaving the 300 ms overall bound to end
    // the hang.
    bounds.exchange = std::chrono::milliseconds(0);
    bounds.overall = std::chrono::milliseconds(300);
    EXPECT_EQ(httpGet(url("/slow"), bounds).outcome, HttpOutcome::Failed);
}

TEST_F(HttpClientTest, BodyCutShortKeepsStatusAndWhatArrived) {
    server.setRoute("/data", 200, std::string(1000, 'x'));
    // The server sends less body than it announces. The client keeps the status and the bytes that
    // arrived, all 'x', and marks the body broken.
    server.setFault("/data", Fault::CutBody);
    HttpReply reply = httpGet(url("/data"), HttpBounds{});
    EXPECT_EQ(reply.outcome, HttpOutcome::BodyBroken);
    EXPECT_EQ(reply.status, 200);
    EXPECT_LT(reply.body.size(), 1000u);
    EXPECT_EQ(reply.body, std::string(reply.body.size(), 'x'));
    EXPECT_FALSE(reply.errors.empty());
}

TEST_F(HttpClientTest, GarbageIsNoAnswer) {
    // A reply that is not HTTP gives Failed with status 0.
    server.setGlobalFault(Fault::Garbage);
    HttpReply reply = httpGet(url("/data"), HttpBounds{});
    EXPECT_EQ(reply.outcome, HttpOutcome::Failed);
    EXPECT_EQ(reply.status, 0);
}

TEST_F(HttpClientTest, OversizedBodyFailsTheRequest) {
    server.setRoute("/big", 200, std::string(4097, 'x'));
    server.setRoute("/fits", 200, std::string(4096, 'x'));
    HttpBounds bounds;
    // The limit is inclusive: 4096 bytes pass, while 4097 fail with a message that names the
    // limit.
    bounds.maxBodyBytes = 4096;
    HttpReply big = httpGet(url("/big"), bounds);
    EXPECT_EQ(big.outcome, HttpOutcome::Failed);
    ASSERT_EQ(big.errors.size(), 1u);
    EXPECT_EQ(big.errors[0], "reply body larger than 4096 bytes");
    EXPECT_EQ(httpGet(url("/fits"), bounds).outcome, HttpOutcome::Complete);
}

// Caps this process's address space at what it uses now plus `slack`.
bool limitAddressSpace(rlim_t slack) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) != 0) continue;
        // VmSize is given in kB. For "VmSize:  200000 kB" with 16 MiB of slack, the limit is
        // 200000*1024 + 16777216 = 221577216 bytes; stoull skips the blanks and stops at " kB".
        const rlim_t limit = std::stoull(line.substr(7)) * 1024 + slack;
        const rlimit rl{limit, limit};
        return setrlimit(RLIMIT_AS, &rl) == 0;
    }
    // Returns false when no VmSize line is found.
    return false;
}

TEST_F(HttpClientTest, ABodyThatCannotBeStoredFailsOnlyThatRequest) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under the capped address space";
#endif
    // The server (in this process) holds the body; the request runs in a
    // forked child whose address space is too small to keep it.
    server.setRoute("/huge", 200, std::string(64u << 20, 'x'));
    HttpBounds bounds;
    bounds.maxBodyBytes = size_t{1} << 30;
    // In the fast style the block runs in a child forked from this process, and only that child's
    // address space is capped.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Exit code 2 means the cap could not be set and 3 a wrong result; 0 only if the request
    // failed and kept no body.
    EXPECT_EXIT(
        {
            if (!limitAddressSpace(16u << 20)) _exit(2);
            HttpReply reply = httpGet(url("/huge"), bounds);
            _exit(reply.outcome == HttpOutcome::Failed && reply.body.empty() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(HttpClient, RefusedConnectionFailsWithATextThatHidesTheAddress) {
    test::RefusingPort refusing;
    // Any fixed text serves as the token here; the checks only look for it in the error line.
    std::string secret = "q83aAyGRvCr03yKtYGnSbj";
    HttpReply reply =
        httpGet("http://127.0.0.1:" + std::to_string(refusing.port()) + "/ping?token=" + secret,
                HttpBounds{});
    EXPECT_EQ(reply.outcome, HttpOutcome::Failed);
    ASSERT_FALSE(reply.errors.empty());
    // The joined error line is bracketed and contains neither the token nor the host.
    std::string line = errorListLine(reply.errors);
    EXPECT_EQ(line.front(), '[');
    EXPECT_EQ(line.back(), ']');
    EXPECT_EQ(line.find(secret), std::string::npos);
    EXPECT_EQ(line.find("127.0.0.1"), std::string::npos);
}

TEST(HttpClient, ErrorListLineJoinsWithBlanks) {
    // An empty list gives bare brackets. Texts are joined with one blank and not quoted, so a
    // blank inside a text looks the same as a join.
    EXPECT_EQ(errorListLine({}), "[]");
    EXPECT_EQ(errorListLine({"a", "b c"}), "[a b c]");
}

}  // namespace
}  // namespace kovra
