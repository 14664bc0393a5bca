// The server manager: the discovered servers (from UDP announcements, aged by
// a periodic tick) and the manually added ones, reported to the scene through
// the reload delegate whenever they change.
//
// Threads: the GUI thread (start, manual add and remove), the UDP reader and
// the discovery loop. The two lists and the announcement cache are shared
// between them under serverListLock; reports run without it.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "announcement_queue.h"
#include "key_value_store.h"
#include "reload_view.h"
#include "server_item_list.h"

namespace kovra {

// Where and how often discovery works. The core's own manager uses these
// defaults; tests build managers on a free loopback port with a short tick.
struct DiscoverySettings {
    uint16_t port = 25278;                       // 0: any free port
    std::chrono::milliseconds tickPeriod{2000};  // ageing period
    in_addr_t bindAddress = INADDR_ANY;          // host byte order
};

struct ServerManagerStruct : reloadViewStruct {
    static constexpr size_t announcementQueueSize = 3;
    static constexpr size_t datagramSize = 1024;
    static constexpr int32_t freshLife = 3;
    static constexpr int32_t lowestLife = -21;
    // Beyond this many discovered servers, a new ID takes the place of the
    // record that expired first, or is dropped when none has expired, so a
    // flood of forged announcements cannot grow the list without end.
    static constexpr size_t maxDiscoveredServers = 512;

    // Creates the manager and restores the manually added servers from `db`
    // (none when `db` is null or holds none). Reports nothing.
    ServerManagerStruct(const DiscoverySettings& settings, KeyValueStore* db);

    // Stops and joins the discovery threads. The core's own manager lives
    // until the process ends; only test managers are destroyed.
    ~ServerManagerStruct();
    ServerManagerStruct(const ServerManagerStruct&) = delete;
    ServerManagerStruct& operator=(const ServerManagerStruct&) = delete;

    // Binds the UDP socket and starts the reader and the discovery loop;
    // does nothing after the first call. A failed bind is written as an
    // "Error: " line and discovery ends at once.
    void StartUDPListener();

    // Appends a manual record (ignored when its address is empty), saves the
    // list and reports, on the calling thread.
    void AppendManuallyAddedServerItem(const ServerItemStruct& record);

    // Removes the manual record at `index` when there is one; saves and
    // reports whatever the index.
    void RemoveManuallyAddedServerItemAtIndex(int32_t index);

    // The discovery loop's two steps, callable on their own: merge one
    // announcement (dropped with a line unless its sender is on the local
    // network), and age the discovered servers by one tick. Each reports
    // when the lists changed.
    void absorbAnnouncement(const serverMessageStruct& element);
    void ageServers();

    // The port the socket is bound to; 0 before StartUDPListener or when
    // binding failed.
    uint16_t boundPort() const;

    int udpListener = -1;              // the bound socket, -1 when binding failed
    bool isRunning = false;            // set by the first StartUDPListener; GUI thread only
    ServerItemStructList ServerArray;  // -- guarded by serverListLock
    std::unordered_map<std::string, std::string> serverInfoCache;  // -- guarded by serverListLock
    ServerItemStructList ManuallyAddedServerArray;                 // -- guarded by serverListLock
    std::mutex serverListLock;

private:
    // The expired record of ServerArray (which holds records) with the
    // lowest Life, or -1; under serverListLock.
    int32_t oldestExpiredIndex() const;
    void udpReadLoop();
    void discoveryLoop();

    const DiscoverySettings settings;
    KeyValueStore* const db;
    std::unique_ptr<AnnouncementQueue> announcementQueue;
    std::thread readerThread;
    std::thread discoveryThread;
    std::atomic<bool> stopping{false};  // set only by the destructor
};

// The core's manager on the discovery port (25278 unless KOVRA_DISCOVERY_PORT
// says otherwise) with a 2-second tick; the first call
// creates it, restoring the manual servers from the Client's database.
ServerManagerStruct& GetServerManager();

}  // namespace kovra
