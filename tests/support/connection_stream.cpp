/*
 * Wraps one accepted socket for the test server's workers. Reads refill a local buffer only when
 * it is empty, and the bytes passing through also collect the first request line without its CR.
 * Readiness waits poll in 50 ms slices so a worker stops soon after its aborted or stopping flag
 * is set, with a 10 s limit for reading and 30 s for writing. Writes are non-blocking sends;
 * writeRaw repeats them until every byte is out or a wait fails.
 */
#include "connection_stream.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kovra::test {
namespace {

// A silent client holds a worker this long at most; a reader that stops reading
// (a paused player) is given longer before the answer is dropped.
constexpr std::chrono::milliseconds kReadLimit{10000};
constexpr std::chrono::milliseconds kWriteLimit{30000};
// How often a waiting worker looks whether the server is stopping.
constexpr int kSliceMs = 50;

// Leaves ip and port untouched when the lookup fails or the socket is not IPv4, so callers keep
// whatever they passed in.
void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                        : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (rc != 0 || address.ss_family != AF_INET) return;
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(in->sin_port);
}

}  // namespace

// A hang-up or error counts as ready, so the following recv or send reports it. The deadline is
// checked only after a quiet slice, so a wait can run up to 50 ms past its limit.
bool ConnectionStream::waitFor(short events, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!aborted_ && !stopping_) {
        pollfd entry{fd_, events, 0};
        const int rc = ::poll(&entry, 1, kSliceMs);
        if (rc > 0) return (entry.revents & (events | POLLHUP | POLLERR)) != 0;
        if (rc < 0 && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
    }
    return false;
}

bool ConnectionStream::is_readable() const {
    // Bytes still in the buffer count as readable without polling the socket.
    return !aborted_ && (begin_ < end_ || waitFor(POLLIN, kReadLimit));
}

// Never blocks. A hang-up flag, or a zero-length peek, means the peer closed; pending data means
// it has not, and the peek leaves that data in place.
bool ConnectionStream::peerClosed() const {
    pollfd entry{fd_, POLLIN | POLLRDHUP, 0};
    if (::poll(&entry, 1, 0) <= 0) return false;
    if (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) return true;
    char byte;
    return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

bool ConnectionStream::is_writable() const { return !aborted_ && waitFor(POLLOUT, kWriteLimit); }

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (begin_ == end_) {
        if (!is_readable()) return -1;
        // recv returning 0 (peer closed) or an error is passed back as-is, leaving the buffer
        // empty.
        const ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
        if (n <= 0) return n;
        begin_ = 0;
        end_ = static_cast<size_t>(n);
    }
    const size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, n);
    // The flag persists across calls, so a request line split over several reads is still
    // collected whole; collection stops at the first '\n'.
    for (size_t i = 0; i < n && !requestLineDone_; ++i) {
        requestLineDone_ = ptr[i] == '\n';
        if (!requestLineDone_ && ptr[i] != '\r') requestLine_ += ptr[i];
    }
    begin_ += n;
    return static_cast<ssize_t>(n);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    if (!is_writable()) return -1;
    // MSG_NOSIGNAL: a client that hung up must not take the test process down.
    const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    // A send that would block is reported as 0 bytes, so writeRaw waits again through is_writable
    // instead of failing.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    return n;
}

// Returns false on the first failed write; bytes already sent stay sent.
bool ConnectionStream::writeRaw(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(bytes.data() + done, bytes.size() - done);
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    addressOf(fd_, true, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    addressOf(fd_, false, ip, port);
}

}  // namespace kovra::test
