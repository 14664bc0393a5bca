#include "announcement_flood.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace kovra::test {
namespace {

// A socket on 127.0.0.1 that sends to 127.0.0.1:port; -1 when none.
int loopbackSocket(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The bind address keeps port zero, so the system picks the source port; connecting fixes the
    // destination, so send() needs no address.
    sockaddr_in target = address;
    target.sin_port = htons(port);
    // On either failure the descriptor is closed before returning -1, so no socket is left open.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

AnnouncementFlood::AnnouncementFlood(uint16_t port, int servers) : port(port), servers(servers) {}

AnnouncementFlood::~AnnouncementFlood() { stop(); }

std::string AnnouncementFlood::announcement(int server, const std::string& name) {
    // Every announcement of one server shares the id "storm-<server>", while ip and port are the
    // same for all servers; dump() gives compact JSON.
    return nlohmann::json{{"id", "storm-" + std::to_string(server)},
                          {"displayName", name},
                          {"systemType", "linux"},
                          {"ip", "127.0.0.1"},
                          {"port", 8200},
                          {"Life", 3}}
        .dump();
}

std::string AnnouncementFlood::restingName(int server) {
    return "Server " + std::to_string(server);
}

void AnnouncementFlood::start(int perSecond, std::chrono::milliseconds duration) {
    // Joins any earlier flood before `sender` is assigned again; assigning to a joinable
    // std::thread calls std::terminate.
    stop();
    stopping = false;
    datagrams = 0;
    // Set before the thread exists, so running() is true as soon as start() returns; the thread
    // clears it when flood() returns, also after a socket failure.
    active = true;
    sender = std::thread([this, perSecond, duration] {
        flood(perSecond, duration);
        active = false;
    });
}

void AnnouncementFlood::stop() {
    stopping = true;
    if (sender.joinable()) sender.join();
}

void AnnouncementFlood::flood(int perSecond, std::chrono::milliseconds duration) {
    const int fd = loopbackSocket(port);
    if (fd < 0) return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begin = Clock::now();
    const Clock::time_point end = begin + duration;
    // With a rate, datagram n is due at begin + n*1000000/perSecond µs; at 1000 a second and 100
    // ms, n = 0..99 are due before `end`, so at most 100 go out. At rate 0 the clock is read only
    // every 256th datagram, so up to 255 more may follow `end`.
    for (long n = 0; !stopping; ++n) {
        if (perSecond > 0) {
            const Clock::time_point due =
                begin + std::chrono::microseconds(n * 1000000 / perSecond);
            if (due >= end) break;
            std::this_thread::sleep_until(due);
        } else if ((n & 255) == 0 && Clock::now() >= end) {
            break;
        }
        // Servers take turns, and the "#n" suffix makes each name one the server has not had
        // before.
        const int server = int(n % servers);
        const std::string datagram =
            announcement(server, "Storm " + std::to_string(server) + " #" + std::to_string(n));
        // A full receiver drops datagrams; so does a real network.
        if (::send(fd, datagram.data(), datagram.size(), 0) > 0) ++datagrams;
    }
    ::close(fd);
}

void AnnouncementFlood::announceRestingNames(Order order) const {
    const int fd = loopbackSocket(port);
    if (fd < 0) return;
    for (int i = 0; i < servers; ++i) {
        // With LastToFirst and 3 servers, the order is 2, 1, 0.
        const int server = order == Order::FirstToLast ? i : servers - 1 - i;
        const std::string datagram = announcement(server, restingName(server));
        ::send(fd, datagram.data(), datagram.size(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(fd);
}

void AnnouncementFlood::announceName(int server, const std::string& name) const {
    const int fd = loopbackSocket(port);
    if (fd < 0) return;
    const std::string datagram = announcement(server, name);
    ::send(fd, datagram.data(), datagram.size(), 0);
    ::close(fd);
}

}  // namespace kovra::test
