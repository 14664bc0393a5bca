// A media server for tests: speaks the HTTP interface of the LAN media servers
// on 127.0.0.1 with an ephemeral port, serves what the test registers, records
// every request and can misbehave on demand.
//
//   kovra::test::TestMediaServer server;
//   server.setPassword("secret");                       // else every token passes
//   server.setListing("", 200, R"([{"fileId":"a", ...}])");
//   server.addPlaybackFile("a", "/tmp/x/clip.mp4");
//   server.start();                                     // listening on return
//   ... point the player at 127.0.0.1:server.port() ...
//   ASSERT_TRUE(server.waitForRequests(2));
//   EXPECT_EQ(server.requestTargets()[0], "/ping?token=" + ...);
//
// Endpoints (GET; HEAD is answered like GET without a body):
//   /ping?token=T                        200 when T is accepted, else 401
//   /localshare/v1/playlist?filePath=P&token=T
//                                        401 on a refused token, else the fixture
//                                        set for P (status + JSON body), else 404
//   /localshare/v1/playback/<id>?token=T 401 on a refused token, 404 for an unknown
//                                        id, else the registered file with single
//                                        byte-range support (206, Content-Range, 416)
//   /localshare/v1/thumbnails/<id>       registered bytes (no token), else a
//                                        generated JPEG when switched on, else 404;
//                                        setThumbnailAnswer makes them all 404 or hang
// Query values are read from the raw query: split at "&", then at the first "=",
// percent-decoded with "+" as a blank, so "token=ab%3D%3D" and "token=ab==" match.
//
// Overrides, matched on the decoded path without its query, win over the endpoints
// in this order: fault, redirect, route.
//
// Every connection carries one request and is closed after the answer, so each
// fault applies to whole connections. Up to 24 requests are served at once (hung
// ones included); later connections wait their turn. A hung request ends when its
// client closes the connection, so tests can see a client give up. All methods are thread-safe
// and may be called while the server runs. The destructor stops the server;
// requests held by a hang fault are then dropped without an answer.
//
// The target links cpp-httplib publicly, so tests can use httplib::Client; note
// that it escapes "+" in a query, so send a blank there as "%20".
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "access_token.h"
#include "datagram_sender.h"

namespace kovra::test {

enum class Fault {
    None,
    Hang,     // read the request, then answer nothing until cleared or stopped
    CutBody,  // send the real headers with the full Content-Length, half the body, close
    Garbage,  // send bytes that are not HTTP, close
};

// How every thumbnail request is answered, registered or not.
enum class ThumbnailAnswer {
    Image,     // the registered or generated picture, else 404
    NotFound,  // 404
    Hang,      // nothing, until the client gives up, the answer changes or the server stops
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query exactly as received, e.g. "/ping?token=ab%3D%3D"
    HeaderList headers;  // as received, sorted by name

    // First value of a header, compared without regard to case; "" when absent.
    std::string header(const std::string& name) const;
};

class TestMediaServer {
public:
    TestMediaServer();
    ~TestMediaServer();
    TestMediaServer(const TestMediaServer&) = delete;
    TestMediaServer& operator=(const TestMediaServer&) = delete;

    // Binds 127.0.0.1 (port 0 = ephemeral) and returns once connections are
    // accepted. Throws std::runtime_error when the port cannot be bound, and
    // std::logic_error on a second start (also after stop).
    void start(int port = 0);
    // Idempotent; also run by the destructor.
    void stop();
    int port() const;
    std::string baseUrl() const;  // "http://127.0.0.1:<port>"

    // Access. An empty password means none: every token is accepted, even an
    // empty or missing one. Otherwise only accessToken(salt, password) passes.
    void setPassword(const std::string& password);
    void setTokenSalt(const std::string& salt);  // default: defaultTokenSalt()
    std::string acceptedToken() const;           // "" when there is no password

    // Fixture answered for the listing request whose decoded filePath is
    // `filePath` ("" = the shared roots). Served as application/json.
    void setListing(const std::string& filePath, int status, const std::string& body);
    // Serves the local file at `localPath` as /localshare/v1/playback/<id>.
    void addPlaybackFile(const std::string& id, const std::string& localPath);
    void addThumbnail(const std::string& id, const std::string& bytes,
                      const std::string& contentType = "image/png");

    // IDs without registered bytes get generatedThumbnailJpeg(id) (320x180).
    void setGeneratedThumbnails(bool on);
    void setThumbnailAnswer(ThumbnailAnswer answer);

    // Any other endpoint on this server, e.g. a fake live-TV service.
    void setRoute(const std::string& path, int status, const std::string& body,
                  const std::string& contentType = "application/json",
                  const HeaderList& headers = {});
    // Answers `path` with `status` and "Location: <location>" (absolute URL or
    // path); chain several to build redirect loops or long chains.
    void setRedirect(const std::string& path, const std::string& location, int status = 302);

    // A path fault wins over the global one; Fault::None clears it. Clearing a
    // hang releases the held requests, which are then answered normally.
    void setFault(const std::string& path, Fault fault);
    void setGlobalFault(Fault fault);

    // Requests in arrival order, recorded once their headers have been read
    // (before the answer is made). A request line the HTTP library refuses (a
    // blank or a second "?" in the target) is answered 400 and still recorded,
    // without headers.
    std::vector<RecordedRequest> requests() const;
    std::vector<std::string> requestTargets() const;
    size_t requestCount() const;
    // True as soon as at least `count` requests have arrived; false at the time-out.
    bool waitForRequests(size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    void clearRequests();

    // Requests to /localshare/v1/thumbnails/ since the start or the last clear.
    size_t thumbnailRequestCount() const;
    // Requests received and not yet answered or given up on, and the most there
    // were at once since the start or the last clearRequests.
    int runningRequests() const;
    int peakRunningRequests() const;
    // True as soon as at most `count` requests are running; false at the time-out.
    bool waitForRunningAtMost(int count,
                              std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kovra::test
