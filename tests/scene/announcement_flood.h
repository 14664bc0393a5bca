// A neighbour that floods the discovery port with changed announcements, as
// a faulty or hostile host on the LAN might: many server IDs, every datagram
// a new display name. Sent from 127.0.0.1 to 127.0.0.1 only, on a thread of
// its own, and always bounded in time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace kovra::test {

class AnnouncementFlood {
public:
    AnnouncementFlood(uint16_t port, int servers);
    ~AnnouncementFlood();  // ends a flood still running

    // The announcement of `server` with the display name `name`.
    static std::string announcement(int server, const std::string& name);
    // The name that a server keeps outside floods.
    static std::string restingName(int server);

    // Starts sending `perSecond` datagrams a second (0: as fast as loopback
    // takes them) for `duration`, the servers in turn, each time with a name
    // it has not had before. Returns at once.
    void start(int perSecond, std::chrono::milliseconds duration);
    bool running() const { return active; }
    void stop();                             // ends the flood now and waits for its thread
    long sent() const { return datagrams; }  // by the last flood

    // One announcement of every server with its resting name, one a
    // millisecond (slow enough for the receiver's buffer), in the order
    // given; on the calling thread. The first round gives the rows their
    // order: server 0 at the top.
    enum class Order { FirstToLast, LastToFirst };
    void announceRestingNames(Order order) const;
    // One announcement of `server` with the display name `name`.
    void announceName(int server, const std::string& name) const;

private:
    void flood(int perSecond, std::chrono::milliseconds duration);

    const uint16_t port;
    const int servers;
    std::thread sender;
    std::atomic<bool> active{false};
    std::atomic<bool> stopping{false};
    std::atomic<long> datagrams{0};
};

}  // namespace kovra::test
