#include "test_media_server.h"

#include <httplib.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "connection_stream.h"
#include "generated_thumbnail.h"
#include "request_parsing.h"

namespace kovra::test {
namespace {

// Hung requests each hold a worker; leave room for several besides the player's.
constexpr size_t kWorkers = 24;
const std::string kApi = "/localshare/v1";
// The explicit length keeps every byte of the array, even a zero byte, and drops only its
// terminating null.
const char kGarbageBytes[] = "\x16\x03\x01\x00\xff garbage, not an HTTP reply\r\n\r\n";
const std::string kGarbage(kGarbageBytes, sizeof kGarbageBytes - 1);

// The connection whose request this worker thread is answering. Handlers run on
// the worker that read the request, so a fault reaches the raw socket here.
thread_local ConnectionStream* tConnection = nullptr;

// A stored answer that setReply copies into each response, so one entry can answer many requests.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType;
    HeaderList headers;
};

struct Thumbnail {
    std::string bytes;
    std::string contentType;
};

// A prefix longer than the text never compares equal, so short text never matches.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Chooses the type from the text after the last dot, case-sensitively, e.g. "clip.mkv" gives
// video/x-matroska; an unknown or missing extension gives application/octet-stream.
std::string contentTypeFor(const std::string& file) {
    static const std::map<std::string, std::string> types = {
        {".mp4", "video/mp4"},
        {".mkv", "video/x-matroska"},
        {".webm", "video/webm"},
        {".ts", "video/mp2t"},
        {".m3u8", "application/vnd.apple.mpegurl"},
        {".mp3", "audio/mpeg"},
        {".srt", "application/x-subrip"}};
    const size_t dot = file.rfind('.');
    const auto it = dot == std::string::npos ? types.end() : types.find(file.substr(dot));
    return it == types.end() ? "application/octet-stream" : it->second;
}

void setReply(httplib::Response& res, const Reply& reply) {
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    res.set_content(reply.body, reply.contentType);
}

// Serves a local file whole or as one byte range; the shared stream is captured by the content
// provider, so it stays open for as long as the library pulls the body.
void serveFile(const httplib::Request& req, httplib::Response& res, const std::string& file) {
    auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
    // Seeking to the end checks that the file opened and gives its size through tellg.
    if (!in->seekg(0, std::ios::end)) {
        res.status = 404;
        return;
    }
    const uint64_t size = static_cast<uint64_t>(in->tellg());
    res.set_header("Accept-Ranges", "bytes");
    const ByteRange range = parseByteRange(req.get_header_value("Range"), size);
    if (range.kind == ByteRange::Unsatisfiable) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    uint64_t first = 0;
    uint64_t length = size;
    res.status = 200;
    if (range.kind == ByteRange::Partial) {
        res.status = 206;
        first = range.first;
        // Both ends are inclusive: bytes=10-19 gives first 10 and length 10.
        length = range.last - range.first + 1;
        res.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                            std::to_string(range.last) + "/" +
                                            std::to_string(size));
    }
    // A zero length arises only for an empty file with no range, since a Partial range always
    // covers at least one byte; it is sent as empty content.
    if (length == 0) {
        res.set_content("", contentTypeFor(file));
        return;
    }
    // The library passes an offset into the range and the bytes still owed; each call seeks from
    // first, reads at most 64 KiB, and returns false when nothing was read or the sink refused the
    // data.
    res.set_content_provider(
        length, contentTypeFor(file),
        [in, first](size_t offset, size_t left, httplib::DataSink& sink) {
            char chunk[64 * 1024];
            // clear resets an end-of-file or fail state left by an earlier read, which would
            // otherwise make seekg fail.
            in->clear();
            in->seekg(static_cast<std::streamoff>(first + offset));
            in->read(chunk, static_cast<std::streamsize>(std::min(left, sizeof chunk)));
            const auto n = in->gcount();
            return n > 0 && sink.write(chunk, static_cast<size_t>(n));
        });
}

// Sends the real status and headers with the full Content-Length but only half
// of the body, so the client sees a connection closed mid-body.
void sendCutShort(ConnectionStream& connection, httplib::Response& res) {
    std::string body = res.body;
    uint64_t declared = body.size();
    // For a provider-backed body, at most half the declared length, capped at 1 MiB, is pulled
    // into a string, e.g. a 1000-byte range gives want 500.
    if (res.content_provider_) {
        declared = res.content_length_;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(declared / 2, 1 << 20));
        httplib::DataSink sink;
        sink.write = [&body](const char* data, size_t n) {
            body.append(data, n);
            return true;
        };
        sink.is_writable = [] { return true; };
        sink.done = [] {};
        // Stops when the provider fails or adds nothing, so a file shorter than promised cannot
        // loop forever.
        for (size_t before = 0; body.size() < want; before = body.size()) {
            if (!res.content_provider_(body.size(), declared - body.size(), sink) ||
                body.size() == before)
                break;
        }
    }
    // A chunk can overshoot want, and a body set directly was never cut, so both are trimmed to
    // half the declared length here.
    body.resize(static_cast<size_t>(std::min<uint64_t>(body.size(), declared / 2)));
    if (declared == 0) declared = 64;  // an empty body still gets a promise it does not keep

    std::string head = "HTTP/1.1 " + std::to_string(res.status) + " Cut\r\n";
    for (const auto& [name, value] : res.headers) {
        // strcasecmp is non-zero for a different name, so only the library's Content-Length and
        // Connection headers are dropped, in favour of the unkept promise and a close.
        if (strcasecmp(name.c_str(), "Content-Length") && strcasecmp(name.c_str(), "Connection"))
            head += name + ": " + value + "\r\n";
    }
    head += "Content-Length: " + std::to_string(declared) + "\r\nConnection: close\r\n\r\n";
    // Written past the library; the caller aborts the stream next, so the library's own reply is
    // dropped.
    connection.writeRaw(head + body);
}

}  // namespace

// Names compare case-insensitively; the first match wins, and a missing header gives "".
std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    }
    return {};
}

// cpp-httplib's server with our own connection handling: one request per
// connection, waits that end when the server stops, and raw access for faults.
class Listener : public httplib::Server {
public:
    // Each connection runs on one of kWorkers pool threads, so at most that many requests run at
    // once.
    explicit Listener(TestMediaServer::Impl& owner) : owner_(owner) {
        new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    }

private:
    bool process_and_close_socket(socket_t sock) override;

    TestMediaServer::Impl& owner_;
};

// State shared by the accept loop, the worker threads and the test thread. Each field marked as
// guarded is touched only under mutex; stopping and loopEnded are atomics, also read without it.
struct TestMediaServer::Impl {
    Impl() : salt(defaultTokenSalt()) {
        // A single catch-all GET handler sends every path through handle.
        listener.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            handle(req, res);
        });
    }

    Fault faultFor(const std::string& path) const;  // needs mutex
    void record(httplib::Request& req);
    void finished();
    void recordUnparsed(const std::string& requestLine);
    void handle(const httplib::Request& req, httplib::Response& res);
    void answer(const httplib::Request& req, httplib::Response& res);

    std::atomic<bool> stopping{false};
    std::atomic<bool> loopEnded{false};
    Listener listener{*this};
    std::thread loop;
    // Set by start to the bound port; 0 before that.
    int port = 0;

    mutable std::mutex mutex;
    // Signalled when a request is recorded, a fault changes or the server stops.
    mutable std::condition_variable changed;
    std::string password;                                          // -- guarded by mutex
    std::string salt;                                              // -- guarded by mutex
    std::map<std::string, Reply> listings;                         // -- guarded by mutex
    std::map<std::string, Reply> routes;                           // -- guarded by mutex
    std::map<std::string, std::pair<int, std::string>> redirects;  // -- guarded by mutex
    std::map<std::string, std::string> files;                      // -- guarded by mutex
    std::map<std::string, Thumbnail> thumbnails;                   // -- guarded by mutex
    std::map<std::string, Fault> faults;                           // -- guarded by mutex
    Fault globalFault = Fault::None;                               // -- guarded by mutex
    bool generatedThumbnails = false;                              // -- guarded by mutex
    ThumbnailAnswer thumbnailAnswer = ThumbnailAnswer::Image;      // -- guarded by mutex
    // Thumbnail requests recorded since the last clearRequests.
    size_t thumbnailRequests = 0;                                  // -- guarded by mutex
    // Requests recorded and not yet finished; peakRunning is the highest value it has reached
    // since the last clearRequests.
    int running = 0;                                               // -- guarded by mutex
    int peakRunning = 0;                                           // -- guarded by mutex
    std::vector<RecordedRequest> recorded;                         // -- guarded by mutex
};

// Takes one request per connection. The stream is published through tConnection so handlers reach
// the socket, the request is recorded before routing, and the socket is always shut down and
// closed here. A connection accepted during a stop is closed unread.
bool Listener::process_and_close_socket(socket_t sock) {
    ConnectionStream stream(sock, owner_.stopping);
    bool answered = false;
    if (!owner_.stopping) {
        bool closeConnection = true;
        bool recorded = false;
        tConnection = &stream;
        // The callback runs only for requests the library could parse, so recorded tells parsed
        // requests apart from refused ones.
        answered = process_request(stream, true, closeConnection, [&](httplib::Request& req) {
            owner_.record(req);
            recorded = true;
        });
        tConnection = nullptr;
        // finished pairs with record, so running drops once the answer is done, whatever it was.
        if (recorded) owner_.finished();
        // Requests the library refuses (a blank or a second "?" in the target)
        // are recorded too: tests look for what the player sent.
        if (!recorded && !stream.requestLine().empty()) owner_.recordUnparsed(stream.requestLine());
    }
    ::shutdown(sock, SHUT_WR);
    ::close(sock);
    return answered;
}

// Looked up by path without the query: a per-path fault wins over the thumbnail hang, which wins
// over the global fault.
Fault TestMediaServer::Impl::faultFor(const std::string& path) const {
    const auto it = faults.find(path);
    if (it != faults.end()) return it->second;
    if (thumbnailAnswer == ThumbnailAnswer::Hang && startsWith(path, kApi + "/thumbnails/"))
        return Fault::Hang;
    return globalFault;
}

void TestMediaServer::Impl::record(httplib::Request& req) {
    // Ranges are answered by the playback endpoint itself; the library would
    // slice every body again after it.
    req.ranges.clear();
    // The target, not the path, is kept so tests see the query as sent; the REMOTE_ and LOCAL_
    // address entries are left out of the record.
    RecordedRequest entry{req.method, req.target, {}};
    for (const auto& [name, value] : req.headers) {
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
            name != "LOCAL_PORT")
            entry.headers.emplace_back(name, value);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (startsWith(req.path, kApi + "/thumbnails/")) ++thumbnailRequests;
        // The incremented count feeds the peak, so two overlapping requests give a peak of 2.
        peakRunning = std::max(peakRunning, ++running);
        recorded.push_back(std::move(entry));
    }
    changed.notify_all();
}

void TestMediaServer::Impl::finished() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        --running;
    }
    changed.notify_all();
}

void TestMediaServer::Impl::recordUnparsed(const std::string& requestLine) {
    // Splits "METHOD target VERSION" at the first and last blank, so "GET /a b HTTP/1.1" gives
    // target "/a b"; with one blank the target runs to the end, and with none it stays empty.
    const size_t first = requestLine.find(' ');
    const size_t last = requestLine.rfind(' ');
    RecordedRequest entry{requestLine.substr(0, first), {}, {}};
    if (first != std::string::npos)
        entry.target =
            requestLine.substr(first + 1, last > first ? last - first - 1 : std::string::npos);
    {
        std::lock_guard<std::mutex> lock(mutex);
        recorded.push_back(std::move(entry));
    }
    changed.notify_all();
}

void TestMediaServer::Impl::handle(const httplib::Request& req, httplib::Response& res) {
    // Listener sets tConnection on this worker before the library routes the request, so it points
    // at this request's stream.
    ConnectionStream& connection = *tConnection;
    Fault fault;
    {
        // A hang also ends when the client closes its side, so a client that
        // gives up is seen as no longer running.
        std::unique_lock<std::mutex> lock(mutex);
        // The 50 ms wakeups catch a client closing its side, which nothing notifies; the fault is
        // looked up again on each turn, so clearing it lets the request go on.
        while (!stopping && faultFor(req.path) == Fault::Hang && !connection.peerClosed())
            changed.wait_for(lock, std::chrono::milliseconds(50));
        // A stop turns any request into a hang, so nothing more is written while the server is
        // torn down.
        fault = stopping ? Fault::Hang : faultFor(req.path);
    }
    if (fault == Fault::Hang || fault == Fault::Garbage) {  // a hang that ends in a stop
        if (fault == Fault::Garbage) connection.writeRaw(kGarbage);
        // Aborting drops the library's own answer, so the client sees only the connection closing,
        // after the garbage if there was any.
        connection.abort();
        return;
    }
    // The normal answer is built first, so a cut reply carries the real status and headers.
    answer(req, res);
    if (fault == Fault::CutBody) {
        sendCutShort(connection, res);
        connection.abort();
    }
}

void TestMediaServer::Impl::answer(const httplib::Request& req, httplib::Response& res) {
    const std::string& path = req.path;
    // The lock covers the map lookups and is released before file reads and JPEG encoding.
    std::unique_lock<std::mutex> lock(mutex);
    // Redirects and fixed routes come before the token check, so they answer without a password.
    if (const auto it = redirects.find(path); it != redirects.end()) {
        res.status = it->second.first;
        res.set_header("Location", it->second.second);
        return;
    }
    if (const auto it = routes.find(path); it != routes.end()) return setReply(res, it->second);

    const bool tokenAccepted =
        password.empty() || queryValue(req.target, "token") == accessToken(salt, password);
    const std::string playback = kApi + "/playback/";
    const std::string thumbnail = kApi + "/thumbnails/";
    res.status = 404;
    if (path == "/ping") {
        res.status = tokenAccepted ? 200 : 401;
    } else if (path == kApi + "/playlist") {
        // A request without filePath looks up the root listing "".
        const auto it = listings.find(queryValue(req.target, "filePath").value_or(""));
        if (!tokenAccepted)
            res.status = 401;
        else if (it != listings.end())
            setReply(res, it->second);
    } else if (startsWith(path, playback)) {
        const auto it = files.find(path.substr(playback.size()));
        if (!tokenAccepted) {
            res.status = 401;
        } else if (it != files.end()) {
            // Copied before unlocking, since the map can change once the lock is released.
            const std::string file = it->second;
            lock.unlock();
            serveFile(req, res, file);
        }
    } else if (startsWith(path, thumbnail) && thumbnailAnswer == ThumbnailAnswer::Image) {
        const std::string id = path.substr(thumbnail.size());
        const auto it = thumbnails.find(id);
        if (it != thumbnails.end()) {
            // A stored thumbnail takes precedence over a generated one.
            setReply(res, {200, it->second.bytes, it->second.contentType, {}});
        } else if (generatedThumbnails) {
            lock.unlock();
            setReply(res, {200, generatedThumbnailJpeg(id), "image/jpeg", {}});
        }
    }
}

TestMediaServer::TestMediaServer() : impl_(std::make_unique<Impl>()) {}

TestMediaServer::~TestMediaServer() { stop(); }

void TestMediaServer::start(int port) {
    Impl& impl = *impl_;
    // A second start, or one after stop, throws.
    if (impl.loop.joinable() || impl.stopping)
        throw std::logic_error("a test media server starts only once");
    // Port 0 lets the library pick a free port and return it; a fixed port stands for itself on
    // success and gives -1 on failure.
    const int bound = port == 0 ? impl.listener.bind_to_any_port("127.0.0.1")
                                : (impl.listener.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port));
    impl.port = bound;
    // The loop thread sets loopEnded if listen returns early, so the wait below cannot spin
    // forever.
    impl.loop = std::thread([&impl] {
        impl.listener.listen_after_bind();
        impl.loopEnded = true;
    });
    // The socket listens already; wait for the accept loop only because a stop
    // issued before it runs would be lost.
    while (!impl.listener.is_running() && !impl.loopEnded) std::this_thread::yield();
}

void TestMediaServer::stop() {
    {
        // Setting stopping under the mutex means a handler between its check and its wait cannot
        // miss the notify.
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->changed.notify_all();
    // A second call, such as the destructor's after an explicit stop, finds the loop joined and
    // only sets the flag again.
    if (impl_->loop.joinable()) {
        impl_->listener.stop();
        impl_->loop.join();
    }
}

int TestMediaServer::port() const { return impl_->port; }

std::string TestMediaServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

void TestMediaServer::setPassword(const std::string& password) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->password = password;
}

void TestMediaServer::setTokenSalt(const std::string& salt) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->salt = salt;
}

// Empty when no password is set, since any token is then accepted.
std::string TestMediaServer::acceptedToken() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->password.empty() ? std::string() : accessToken(impl_->salt, impl_->password);
}

void TestMediaServer::setListing(const std::string& filePath, int status, const std::string& body) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Listings are always sent as application/json, whatever the status.
    impl_->listings[filePath] = {status, body, "application/json", {}};
}

void TestMediaServer::addPlaybackFile(const std::string& id, const std::string& localPath) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->files[id] = localPath;
}

void TestMediaServer::addThumbnail(const std::string& id, const std::string& bytes,
                                   const std::string& contentType) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->thumbnails[id] = {bytes, contentType};
}

void TestMediaServer::setGeneratedThumbnails(bool on) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->generatedThumbnails = on;
}

void TestMediaServer::setThumbnailAnswer(ThumbnailAnswer answer) {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->thumbnailAnswer = answer;
    }
    impl_->changed.notify_all();
}

void TestMediaServer::setRoute(const std::string& path, int status, const std::string& body,
                               const std::string& contentType, const HeaderList& headers) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->routes[path] = {status, body, contentType, headers};
}

void TestMediaServer::setRedirect(const std::string& path, const std::string& location,
                                  int status) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->redirects[path] = {status, location};
}

// None erases the per-path entry, so the thumbnail hang or the global fault applies again.
void TestMediaServer::setFault(const std::string& path, Fault fault) {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (fault == Fault::None)
            impl_->faults.erase(path);
        else
            impl_->faults[path] = fault;
    }
    // Wakes hung handlers so a cleared hang ends at once.
    impl_->changed.notify_all();
}

void TestMediaServer::setGlobalFault(Fault fault) {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->globalFault = fault;
    }
    impl_->changed.notify_all();
}

// A copy, so callers can read it while requests keep arriving.
std::vector<RecordedRequest> TestMediaServer::requests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->recorded;
}

std::vector<std::string> TestMediaServer::requestTargets() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<std::string> targets;
    for (const auto& request : impl_->recorded) targets.push_back(request.target);
    return targets;
}

size_t TestMediaServer::requestCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->recorded.size();
}

// Returns at once when enough requests are already recorded, and false when the timeout comes
// first.
bool TestMediaServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->recorded.size() >= count; });
}

void TestMediaServer::clearRequests() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->recorded.clear();
    impl_->thumbnailRequests = 0;
    // The peak restarts at the current count, not 0, so requests still running stay counted.
    impl_->peakRunning = impl_->running;
}

size_t TestMediaServer::thumbnailRequestCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->thumbnailRequests;
}

int TestMediaServer::runningRequests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->running;
}

int TestMediaServer::peakRunningRequests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->peakRunning;
}

// True as soon as running is at most count, false when the timeout comes first.
bool TestMediaServer::waitForRunningAtMost(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->running <= count; });
}

}  // namespace kovra::test
