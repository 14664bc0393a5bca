// Small helpers shared by the request tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "http_client.h"

namespace kovra::test {

// A loopback port that refuses connections: bound but never listening, and
// kept bound so that no other test can take it meanwhile.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(fd_); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Bounds that make a hanging server fail the request soon; generous enough
// for a loaded machine to connect.
inline HttpBounds shortExchangeBounds() {
    HttpBounds bounds;
    bounds.connect = std::chrono::seconds(10);
    bounds.exchange = std::chrono::milliseconds(300);
    bounds.overall = std::chrono::seconds(20);
    return bounds;
}

}  // namespace kovra::test
