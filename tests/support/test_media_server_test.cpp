/*
 * Tests TestMediaServer end to end over real loopback sockets, together with the access-token and
 * datagram helpers it uses. Most tests start a server on an ephemeral port, configure it and query
 * it through an httplib client from clientFor. Where that client would rewrite a target or hide
 * the bytes on the wire, rawExchange writes the request on a plain socket and collects everything
 * until the server closes. Fault and hang tests use short client time-outs, and use
 * waitForRequests or waitForRunningAtMost to wait for the server's threads instead of sleeping.
 * TempFolder and writePatternFile supply playback files in which any misplaced byte range shows.
 */
#include "test_media_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "generated_thumbnail.h"

namespace kovra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fresh client on each call. Fault tests pass a 1 s read time-out so that a hung or cut answer
// fails quickly instead of holding the test for 20 s.
std::unique_ptr<httplib::Client> clientFor(const TestMediaServer& server,
                                           std::chrono::seconds readTimeout = 20s) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
    client->set_connection_timeout(10s);
    client->set_read_timeout(readTimeout);
    return client;
}

// closed tells a connection the server ended apart from one that was still open at the deadline;
// tests use it to tell a hang from a cut body or garbage.
struct RawReply {
    std::string bytes;
    bool closed = false;  // the server closed the connection before the deadline
};

// Sends `request` as it stands and reads until the server closes or `limit` passes.
RawReply rawExchange(int port, const std::string& request, std::chrono::milliseconds limit) {
    // If connect or send fails, the reply comes back empty with closed false, so callers see it
    // the same way as a server that never answered.
    RawReply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE in the
    // test process.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return reply;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd entry{fd, POLLIN, 0};
        // On a poll time-out (0) or error (-1), the loop recomputes the time left and stops once
        // it reaches zero.
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        // recv returns 0 on an orderly close and a negative value on an error such as a reset;
        // both count as the server closing.
        if (n <= 0) {
            reply.closed = true;
            break;
        }
        reply.bytes.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return reply;
}

// The target is inserted verbatim, so tests can send blanks, "+" or a second "?" that a client
// library would escape or refuse. Connection: close asks for the server to end the connection
// after one answer.
std::string get(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// A file of `size` bytes that differ from their neighbours, so a wrong slice shows.
std::string writePatternFile(const fs::path& path, size_t size) {
    std::string bytes(size, '\0');
    // Each byte is (i*7 + i/251) % 256. Adjacent bytes differ by 7, or by 8 after each multiple of
    // 251, so they never match. The i/251 term keeps the pattern from repeating every 256 bytes;
    // for example, byte 0 is 0 while byte 256 is 1. A slice that is off by a whole 256 bytes
    // therefore still fails the comparison.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // any server reads it.
    std::ofstream(path, std::ios::binary) << bytes;
    return bytes;
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "kovra-media-server-XXXXXX").string();
        // mkdtemp fills in the XXXXXX inside pattern's own buffer and creates a directory with a
        // unique name.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing.
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Compares against fixed expected tokens, including a password with multi-byte UTF-8 characters.
// The empty password still yields 24 characters, the same length as the other tokens, which end in
// "==".
TEST(AccessToken, IsUrlSafeBase64OfSaltedMd5) {
    EXPECT_EQ(accessToken("Kv4zJ6tR3kO5tV3j", "secret"), "k2tROnqgPER2dsUVqNnakS==");
    EXPECT_EQ(accessToken("0123456789abcdef", "p\xC3\xA4ssw\xC3\xB6rd"),
              "YP1DKIX2zT_mJ_oly1O8AQ==");
    EXPECT_EQ(accessToken("0123456789abcdef", "pw9"), "63_m1OCe4hDu8NpJqoHY-g==");
    EXPECT_EQ(accessToken("0123456789abcdef", "").size(), 24u);
}

struct TokenCase {
    const char* name;
    std::string password;
    std::string query;  // appended to "/ping"
    int status;
};

TEST(TestMediaServer, AcceptsOnlyTheTokenOfItsPassword) {
    const std::string right = accessToken("Kv4zJ6tR3kO5tV3j", "secret");
    // The first 22 characters followed by percent-encoded padding. This works because the right
    // token is 24 characters ending in "==", so percent-decoding gives back the same token.
    const std::string escaped = right.substr(0, 22) + "%3D%3D";
    const TokenCase cases[] = {
        {"no password, no token", "", "", 200},
        {"no password, empty token", "", "?token=", 200},
        {"no password, any token", "", "?token=abc", 200},
        {"escaped token", "secret", "?token=" + escaped, 200},
        {"token with bare padding", "secret", "?token=" + right, 200},
        {"token among other keys", "secret", "?a=1&token=" + escaped + "&b=2", 200},
        {"token of another password", "secret",
         "?token=" + accessToken("Kv4zJ6tR3kO5tV3j", "Secret"), 401},
        {"token of another salt", "secret", "?token=" + accessToken("0123456789abcdef", "secret"),
         401},
        {"token without padding", "secret", "?token=" + right.substr(0, 22), 401},
        {"empty token", "secret", "?token=", 401},
        {"no token", "secret", "", 401},
    };
    // One server serves every case. setPassword is called while the server runs, and each case
    // opens a new connection, so the new password applies at once.
    TestMediaServer server;
    server.setTokenSalt("Kv4zJ6tR3kO5tV3j");
    server.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setPassword(c.password);
        const auto reply = clientFor(server)->Get("/ping" + c.query);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
    }
    // The last case left the password at "secret", so the accepted token is the one built from
    // that password and the salt.
    EXPECT_EQ(server.acceptedToken(), right);
}

TEST(TestMediaServer, AnswersListingFixturesByDecodedFilePath) {
    TestMediaServer server;
    server.setListing("", 200, "[]");
    server.setListing("/Movies and more/2024", 200, R"([{"fileId":"a"}])");
    server.setListing("/broken", 500, "oops");
    server.start();
    const auto client = clientFor(server);
    const std::string api = "/localshare/v1/playlist";

    // An empty filePath selects the fixture registered under "".
    auto reply = client->Get(api + "?filePath=&token=");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "[]");
    EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json");

    // Raw, because cpp-httplib's client would escape the "+" that stands for a blank.
    const RawReply raw =
        rawExchange(server.port(), get(api + "?filePath=%2FMovies+and%20more%2F2024&token="), 20s);
    EXPECT_EQ(raw.bytes.rfind("HTTP/1.1 200", 0), 0u) << raw.bytes;
    // The body is whatever follows the first blank line of the raw reply.
    EXPECT_EQ(raw.bytes.substr(raw.bytes.find("\r\n\r\n") + 4), R"([{"fileId":"a"}])");

    reply = client->Get(api + "?filePath=%2Fbroken&token=");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500);
    EXPECT_EQ(reply->body, "oops");

    reply = client->Get(api + "?filePath=%2Fnowhere&token=");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);

    // Once a password is set, a refused token gets 401 before any fixture lookup takes place.
    server.setPassword("secret");
    reply = client->Get(api + "?filePath=&token=");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 401);
    reply = client->Get(api + "?filePath=&token=" + server.acceptedToken());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
}

// first and last are inclusive offsets into the file. contentRange is "" when no Content-Range
// header is expected.
struct RangeCase {
    std::string range;  // "" sends no Range header
    int status;
    size_t first;  // expected slice, when the status carries the file
    size_t last;
    std::string contentRange;
};

TEST(TestMediaServer, ServesPlaybackFilesWithByteRanges) {
    TempFolder folder;
    const size_t size = 3 * 1000 * 1000;  // several provider chunks
    const std::string file = writePatternFile(folder.path() / "clip.mp4", size);
    std::ofstream(folder.path() / "empty.mp4").close();
    const std::string total = "/" + std::to_string(size);
    const RangeCase cases[] = {
        {"", 200, 0, size - 1, ""},
        {"bytes=0-9", 206, 0, 9, "bytes 0-9" + total},
        {"bytes=100000-2500000", 206, 100000, 2500000, "bytes 100000-2500000" + total},
        {"bytes=2999990-", 206, 2999990, size - 1, "bytes 2999990-2999999" + total},
        {"bytes=-5", 206, size - 5, size - 1, "bytes 2999995-2999999" + total},
        {"bytes=2999995-9999999", 206, 2999995, size - 1, "bytes 2999995-2999999" + total},
        {"bytes=3000000-", 416, 0, 0, "bytes */3000000"},
        {"bytes=0-1,5-6", 200, 0, size - 1, ""},
    };
    TestMediaServer server;
    server.addPlaybackFile("clip", (folder.path() / "clip.mp4").string());
    server.addPlaybackFile("empty", (folder.path() / "empty.mp4").string());
    // A registered ID whose file does not exist answers 404, the same as an unknown ID.
    server.addPlaybackFile("gone", (folder.path() / "missing.mp4").string());
    server.start();
    const auto client = clientFor(server);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        httplib::Headers headers;
        if (!c.range.empty()) headers.emplace("Range", c.range);
        const auto reply = client->Get("/localshare/v1/playback/clip?token=", headers);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        EXPECT_EQ(reply->get_header_value("Content-Range"), c.contentRange);
        EXPECT_EQ(reply->get_header_value("Accept-Ranges"), "bytes");
        // A 416 reply is checked only for its Content-Range and Accept-Ranges headers.
        if (c.status == 416) continue;
        EXPECT_EQ(reply->get_header_value("Content-Type"), "video/mp4");
        EXPECT_EQ(reply->get_header_value("Content-Length"), std::to_string(c.last - c.first + 1));
        // Checked with EXPECT_TRUE, so a failure reports a boolean instead of printing the
        // multi-megabyte strings.
        EXPECT_TRUE(reply->body == file.substr(c.first, c.last - c.first + 1));
    }

    // An empty file is served as 200 with an empty body.
    auto reply = client->Get("/localshare/v1/playback/empty?token=");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "");
    for (const char* id : {"unknown", "gone"}) {
        reply = client->Get(std::string("/localshare/v1/playback/") + id + "?token=");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 404) << id;
    }
    server.setPassword("secret");
    reply = client->Get("/localshare/v1/playback/clip?token=");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 401);
    // The player puts the token into the address unescaped, padding included.
    reply = client->Get("/localshare/v1/playback/clip?token=" + server.acceptedToken(),
                        {{"Range", "bytes=0-3"}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 206);
    EXPECT_EQ(reply->body, file.substr(0, 4));
}

TEST(TestMediaServer, ServesThumbnailsRoutesAndRedirects) {
    TestMediaServer server;
    // A password is set here only to show that thumbnails still answer without a token.
    server.setPassword("secret");  // thumbnails need no token
    server.addThumbnail("f1", std::string("\x89PNG\0x", 6), "image/png");
    server.setRoute("/api2/live.do", 200, R"({"ack":"yes"})", "application/json",
                    {{"X-Service", "live"}});
    // This route shadows the built-in /ping, so even an accepted token gets 503.
    server.setRoute("/ping", 503, "busy", "text/plain");
    server.setRedirect("/hop1", "/hop2");
    server.start();
    // Added after start, because baseUrl needs the bound port. This also shows that overrides can
    // change while the server runs.
    server.setRedirect("/hop2", server.baseUrl() + "/api2/live.do", 301);
    const auto client = clientFor(server);

    auto reply = client->Get("/localshare/v1/thumbnails/f1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, std::string("\x89PNG\0x", 6));
    EXPECT_EQ(reply->get_header_value("Content-Type"), "image/png");
    reply = client->Get("/localshare/v1/thumbnails/f2");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);

    reply = client->Get("/ping?token=" + server.acceptedToken());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 503);
    EXPECT_EQ(reply->body, "busy");

    // Without follow_location, the client returns the 302 itself.
    reply = client->Get("/hop1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 302);
    EXPECT_EQ(reply->get_header_value("Location"), "/hop2");

    // The request log is cleared so that it holds only the chain that is followed. Redirects match
    // on the path without the query, so /hop1 still redirects. The Location header has no query,
    // so /hop2 is requested without one.
    server.clearRequests();
    client->set_follow_location(true);
    reply = client->Get("/hop1?channel=pa://cctv_p2p_hdcctv1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, R"({"ack":"yes"})");
    EXPECT_EQ(reply->get_header_value("X-Service"), "live");
    EXPECT_EQ(server.requestTargets(),
              (std::vector<std::string>{"/hop1?channel=pa://cctv_p2p_hdcctv1", "/hop2",
                                        "/api2/live.do"}));
}

TEST(TestMediaServer, GeneratesThumbnailsPerFileIdWhenSwitchedOn) {
    TestMediaServer server;
    server.addThumbnail("own", "registered", "image/png");
    server.start();
    const auto client = clientFor(server);
    // Generated thumbnails are off by default, so an unregistered ID gets 404.
    auto reply = client->Get("/localshare/v1/thumbnails/a");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);

    server.setGeneratedThumbnails(true);
    for (const std::string id : {"a", "b"}) {
        SCOPED_TRACE(id);
        reply = client->Get("/localshare/v1/thumbnails/" + id);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->get_header_value("Content-Type"), "image/jpeg");
        // The decoded centre pixel must lie within a summed channel difference of 12 from the ID's
        // colour. This allows for JPEG loss.
        const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(reply->body.data()),
                                              int(reply->body.size()), "JPEG");
        ASSERT_EQ(image.size(), QSize(320, 180));
        const QColor expected(QRgb(generatedThumbnailColour(id)));
        const QColor seen = image.pixelColor(160, 90);
        EXPECT_LE(std::abs(seen.red() - expected.red()) +
                      std::abs(seen.green() - expected.green()) +
                      std::abs(seen.blue() - expected.blue()),
                  12);
    }
    // If both IDs shared a colour, the per-ID check above could not tell them apart.
    EXPECT_NE(generatedThumbnailColour("a"), generatedThumbnailColour("b"));
    reply = client->Get("/localshare/v1/thumbnails/own");  // registered bytes win
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "registered");

    // NotFound also overrides registered bytes, so "own" gets 404 as well.
    server.setThumbnailAnswer(ThumbnailAnswer::NotFound);
    for (const std::string id : {"a", "own"}) {
        reply = client->Get("/localshare/v1/thumbnails/" + id);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 404) << id;
    }
    // Six thumbnail requests: "a" before generation, "a" and "b", "own", then "a" and "own". The
    // /ping that follows does not count, and clearRequests resets the count.
    EXPECT_EQ(server.thumbnailRequestCount(), 6u);
    reply = client->Get("/ping");
    EXPECT_EQ(server.thumbnailRequestCount(), 6u);
    server.clearRequests();
    EXPECT_EQ(server.thumbnailRequestCount(), 0u);
}

TEST(TestMediaServer, HungThumbnailsRunUntilTheirClientsGiveUp) {
    TestMediaServer server;
    server.setThumbnailAnswer(ThumbnailAnswer::Hang);
    server.start();
    std::vector<std::thread> callers;
    std::atomic<int> answered{0};
    for (int i = 0; i < 3; ++i) {
        callers.emplace_back([&, i] {
            // Gives up once all three are held.
            const RawReply reply = rawExchange(
                server.port(), get("/localshare/v1/thumbnails/t" + std::to_string(i)), 5000ms);
            if (!reply.bytes.empty()) ++answered;
        });
    }
    ASSERT_TRUE(server.waitForRequests(3));
    // All three are held at the same moment, so three are running.
    EXPECT_EQ(server.runningRequests(), 3);
    for (auto& caller : callers) caller.join();
    // After the callers have closed their connections, the server notices and the running count
    // drops to zero.
    EXPECT_TRUE(server.waitForRunningAtMost(0));
    EXPECT_EQ(server.peakRunningRequests(), 3);
    EXPECT_EQ(answered, 0);
    server.clearRequests();
    // clearRequests resets the peak along with the log.
    EXPECT_EQ(server.peakRunningRequests(), 0);

    // Answered normally once the switch is back.
    server.setThumbnailAnswer(ThumbnailAnswer::Image);
    server.setGeneratedThumbnails(true);
    const auto reply = clientFor(server)->Get("/localshare/v1/thumbnails/t0");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    // After the reset, a single request brings the peak to 1.
    EXPECT_EQ(server.peakRunningRequests(), 1);
}

TEST(TestMediaServer, RecordsRawTargetsInArrivalOrder) {
    TestMediaServer server;
    server.start();
    const std::vector<std::string> targets = {
        "/ping?token=abc%3D%3D", "/localshare/v1/playlist?filePath=%2Fa+b&token=",
        "/localshare/v1/playback/x?y?token=ab==", "/nowhere", "/a b?c d"};
    for (const auto& target : targets) {
        const RawReply reply = rawExchange(server.port(), get(target), 20s);
        EXPECT_TRUE(reply.closed);
        EXPECT_EQ(reply.bytes.rfind("HTTP/1.1 ", 0), 0u) << reply.bytes;
    }
    EXPECT_TRUE(server.waitForRequests(targets.size()));
    EXPECT_EQ(server.requestTargets(), targets);
    // With one more than the number sent and a 50 ms time-out, the wait returns false, which shows
    // that no extra request was recorded.
    EXPECT_FALSE(server.waitForRequests(targets.size() + 1, 50ms));

    const auto client = clientFor(server);
    ASSERT_TRUE(client->Get("/ping", {{"Range", "bytes=1-2"}}));
    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), targets.size() + 1);
    EXPECT_EQ(recorded.back().method, "GET");
    // Header lookup ignores case. A header the client never sent, REMOTE_ADDR included, reads as
    // "".
    EXPECT_EQ(recorded.back().header("range"), "bytes=1-2");
    EXPECT_EQ(recorded.back().header("REMOTE_ADDR"), "");

    server.clearRequests();
    std::vector<std::thread> senders;
    // Eight clients run at once. All of them must be recorded, and exactly eight after the joins.
    for (int i = 0; i < 8; ++i)
        senders.emplace_back([&server] { clientFor(server)->Get("/ping"); });
    EXPECT_TRUE(server.waitForRequests(8));
    for (auto& sender : senders) sender.join();
    EXPECT_EQ(server.requestCount(), 8u);
}

TEST(TestMediaServer, FaultsAreSeenByClientsWithTimeOuts) {
    TempFolder folder;
    const std::string file = writePatternFile(folder.path() / "clip.ts", 1000);
    const std::string listing(300, 'L');
    // A new server is built for each fault and scope, so no fault carries over to the next case.
    for (const bool global : {false, true}) {
        for (const Fault fault : {Fault::Hang, Fault::CutBody, Fault::Garbage}) {
            SCOPED_TRACE(std::string(global ? "global " : "path ") +
                         std::to_string(static_cast<int>(fault)));
            TestMediaServer server;
            server.setListing("/a", 200, listing);
            server.addPlaybackFile("clip", (folder.path() / "clip.ts").string());
            const std::string listingPath = "/localshare/v1/playlist";
            if (global)
                server.setGlobalFault(fault);
            else
                server.setFault(listingPath, fault);
            server.start();

            const auto reply = clientFor(server, 1s)->Get(listingPath + "?filePath=%2Fa");
            // With a 1 s read time-out, every fault gives no reply: a hang times out, a cut body
            // ends short of its Content-Length, and garbage is not HTTP.
            EXPECT_FALSE(reply);
            // The request is still recorded, because recording happens once its headers have been
            // read.
            EXPECT_EQ(server.requestCount(), 1u);
            const auto other = clientFor(server, 1s)->Get("/ping");
            // A fault on the listing path leaves /ping answered, while a global fault hits /ping
            // too.
            EXPECT_EQ(static_cast<bool>(other), !global);

            // A hang never closes the connection, so a short limit is enough. The other faults
            // close the connection on their own.
            const auto limit = fault == Fault::Hang ? 500ms : 20s;
            const RawReply raw =
                rawExchange(server.port(), get(listingPath + "?filePath=%2Fa"), limit);
            EXPECT_EQ(raw.closed, fault != Fault::Hang);
            if (fault == Fault::Hang) {
                EXPECT_EQ(raw.bytes, "");
            }
            if (fault == Fault::Garbage) {
                EXPECT_FALSE(raw.bytes.empty());
                EXPECT_NE(raw.bytes.rfind("HTTP/", 0), 0u);
            }
            if (fault == Fault::CutBody) {
                EXPECT_EQ(raw.bytes.rfind("HTTP/1.1 200", 0), 0u);
                EXPECT_NE(raw.bytes.find("Content-Length: 300\r\n"), std::string::npos);
                // CutBody keeps the full Content-Length of 300 but sends only the first 150 bytes.
                EXPECT_EQ(raw.bytes.substr(raw.bytes.find("\r\n\r\n") + 4), listing.substr(0, 150));
                if (global) {  // a streamed file is cut in the same way
                    const RawReply cut =
                        rawExchange(server.port(), get("/localshare/v1/playback/clip?token="), 20s);
                    EXPECT_TRUE(cut.closed);
                    EXPECT_NE(cut.bytes.find("Content-Length: 1000\r\n"), std::string::npos);
                    // The 1000-byte file stops after 500 bytes, while its headers still promise
                    // 1000.
                    EXPECT_EQ(cut.bytes.substr(cut.bytes.find("\r\n\r\n") + 4),
                              file.substr(0, 500));
                }
            }
        }
    }
}

TEST(TestMediaServer, ClearingAHangAnswersTheHeldRequest) {
    TestMediaServer server;
    server.setFault("/ping", Fault::Hang);
    server.start();
    int held = 0;
    std::thread caller([&] {
        const auto reply = clientFor(server)->Get("/ping");
        held = reply ? reply->status : -1;
    });
    // Waiting until the request is recorded makes sure it is already held when the fault is
    // cleared.
    ASSERT_TRUE(server.waitForRequests(1));
    server.setFault("/ping", Fault::None);
    caller.join();
    EXPECT_EQ(held, 200);
}

TEST(TestMediaServer, StopsWhileRequestsHang) {
    // The server is held in a unique_ptr so that reset() runs the destructor partway through the
    // test.
    auto server = std::make_unique<TestMediaServer>();
    server->setGlobalFault(Fault::Hang);
    server->start();
    std::vector<std::thread> callers;
    // Each entry starts at 1 and must be overwritten with 0 by a failed Get.
    std::vector<int> answered(3, 1);
    for (size_t i = 0; i < answered.size(); ++i) {
        callers.emplace_back([&, i, port = server->port()] {
            httplib::Client client("127.0.0.1", port);
            // The 60 s read time-out is longer than the test should take, so a failed Get comes
            // from the dropped connection and not from the client giving up.
            client.set_read_timeout(60s);
            answered[i] = client.Get("/ping") ? 1 : 0;
        });
    }
    ASSERT_TRUE(server->waitForRequests(answered.size()));
    server.reset();  // must return although every handler is held
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(answered, std::vector<int>(answered.size(), 0));
}

TEST(DatagramSender, SendsFromLoopbackAddressesOnly) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const uint16_t port = ntohs(address.sin_port);

    // Waits up to 20 s and returns "<nothing>" on time-out. It also stores the sender's address,
    // so the source of each datagram can be checked.
    auto receive = [fd](std::string& sender) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 20000) != 1) return std::string("<nothing>");
        char buffer[2048];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        sender = text;
        return std::string(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0)));
    };

    std::string sender;
    ASSERT_TRUE(sendDatagram(port, R"({"id":"a","port":1})"));
    EXPECT_EQ(receive(sender), R"({"id":"a","port":1})");
    EXPECT_EQ(sender, "127.0.0.1");
    // The payload holds a NUL byte, so this checks that the datagram arrives byte for byte from
    // the chosen source address.
    ASSERT_TRUE(sendDatagramFrom("127.0.0.2", port, std::string("x\0y", 3)));
    EXPECT_EQ(receive(sender), std::string("x\0y", 3));
    EXPECT_EQ(sender, "127.0.0.2");
    // A source that is not a loopback address, or not an address at all, is refused with false.
    EXPECT_FALSE(sendDatagramFrom("10.1.2.3", port, "x"));
    EXPECT_FALSE(sendDatagramFrom("not an address", port, "x"));
    ::close(fd);
}

}  // namespace
}  // namespace kovra::test
