// One accepted connection as cpp-httplib's Stream, with waits that give up when
// the server stops, so a worker never outlives the server. Faults also write raw
// bytes to it and then abort it, after which the library's own answer is dropped.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>

namespace kovra::test {

class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return fd_; }

    // Writes all of `bytes` past the library (bounded like any write).
    bool writeRaw(const std::string& bytes);
    void abort() { aborted_ = true; }
    // True once the client has closed or reset its side (it gave up waiting).
    bool peerClosed() const;
    // The first line received, without its line end, once it is complete.
    const std::string& requestLine() const { return requestLine_; }

private:
    bool waitFor(short events, std::chrono::milliseconds limit) const;

    int fd_;
    const std::atomic<bool>& stopping_;
    bool aborted_ = false;
    char buffer_[4096];
    size_t begin_ = 0;
    size_t end_ = 0;
    std::string requestLine_;
    bool requestLineDone_ = false;
};

}  // namespace kovra::test
