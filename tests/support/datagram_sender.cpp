#include "datagram_sender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kovra::test {

bool sendDatagramFrom(const std::string& sourceAddress, uint16_t port, const std::string& bytes) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    // inet_pton returns 1 only for a valid dotted IPv4 address, so any other text fails before a
    // socket is opened.
    if (inet_pton(AF_INET, sourceAddress.c_str(), &source.sin_addr) != 1) return false;
    // Loopback only: tests must never put traffic on a real network.
    if ((ntohl(source.sin_addr.s_addr) >> 24) != 127) return false;

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to the source before sendto fixes the sender address the receiver sees; a short send
    // counts as failure, and the socket is closed in every case.
    const bool sent =
        ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target),
                 sizeof target) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return sent;
}

bool sendDatagram(uint16_t port, const std::string& bytes) {
    return sendDatagramFrom("127.0.0.1", port, bytes);
}

}  // namespace kovra::test
