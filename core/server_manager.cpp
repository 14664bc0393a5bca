/*
 * Runs server discovery on the local network on two threads. udpReadLoop receives datagrams and
 * pushes each one, with its sender's address, onto a bounded AnnouncementQueue. discoveryLoop pops
 * them, merges each into ServerArray, and ages the list on every tick. Discovered records are
 * keyed by ServerID, and serverInfoCache keeps the last message text for each ID; that text is
 * emptied once the server's Life falls below zero, which marks it expired. Both steps hold
 * serverListLock only around list changes and call reloadView after releasing it. The destructor
 * wakes and joins both threads before closing the socket.
 */
#include "server_manager.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "announcement_checks.h"
#include "client.h"
#include "diagnostics.h"
#include "entry_frame.h"
#include "settings.h"

namespace kovra {
namespace {

const char* const udpWarning = "UDP Warning:  ";
const char* const broadcastError = "Server Broadcast Message Error:  ";

// Errors after which the reader keeps reading; any other errno ends it.
bool isTransientReadError(int code) {
    return code == EINTR || code == EAGAIN || code == ECONNREFUSED || code == ENOBUFS ||
           code == ENOMEM;
}

}  // namespace

ServerManagerStruct& GetServerManager() {
    // Never freed: its threads run until the process ends.
    static ServerManagerStruct* manager = [] {
        DiscoverySettings discovery;
        discovery.port = settings::discoveryPort();
        return new ServerManagerStruct(discovery, GetClientInstance().db);
    }();
    return *manager;
}

ServerManagerStruct::ServerManagerStruct(const DiscoverySettings& settings, KeyValueStore* db)
    : settings(settings), db(db) {
    // When restoring fails, the manual list stays never filled and nothing is reported.
    ManuallyAddedServerArray.restoreFromDB(db, "manuallyAddedServer");
}

ServerManagerStruct::~ServerManagerStruct() {
    stopping = true;
    if (announcementQueue) announcementQueue->Close();
    // Wakes a reader blocked in recvfrom; it then sees `stopping`.
    if (udpListener >= 0) ::shutdown(udpListener, SHUT_RDWR);
    if (readerThread.joinable()) readerThread.join();
    if (discoveryThread.joinable()) discoveryThread.join();
    if (udpListener >= 0) ::close(udpListener);
}

uint16_t ServerManagerStruct::boundPort() const {
    // With port 0 in the settings, this is how the port chosen by the system is learned.
    if (udpListener < 0) return 0;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(udpListener, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

void ServerManagerStruct::StartUDPListener() {
    // Set before the socket is tried, so a later call does not retry a failed bind.
    if (isRunning) return;
    isRunning = true;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(settings.port);
    // bindAddress is kept in host byte order, hence htonl; INADDR_LOOPBACK, for example, binds
    // only 127.0.0.1.
    address.sin_addr.s_addr = htonl(settings.bindAddress);
    char shown[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &address.sin_addr, shown, sizeof shown);
    const std::string where = std::string(shown) + ":" + std::to_string(settings.port);

    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        checkError("listen udp " + where + ": socket: " + std::strerror(errno));
    } else if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        checkError("listen udp " + where + ": bind: " + std::strerror(errno));
        ::close(fd);
    } else {
        udpListener = fd;
    }

    // The queue and both threads start even when binding failed: the reader then writes a warning
    // and closes the queue, which ends discoveryLoop.
    announcementQueue = std::make_unique<AnnouncementQueue>(announcementQueueSize);
    discoveryThread = std::thread([this] { discoveryLoop(); });
    readerThread = std::thread([this] { udpReadLoop(); });
}

void ServerManagerStruct::udpReadLoop() {
    // One buffer for every read. MSG_TRUNC makes recvfrom return a datagram's
    // full length, so an oversized one is told apart from one that fits.
    std::array<char, datagramSize> buffer;
    for (;;) {
        if (udpListener < 0) {
            writeOutputLine(std::string(udpWarning) + "read udp: no socket, binding failed");
            break;
        }
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        ssize_t received = ::recvfrom(udpListener, buffer.data(), buffer.size(), MSG_TRUNC,
                                      reinterpret_cast<sockaddr*>(&sender), &senderLength);
        // The destructor's shutdown makes recvfrom return early, and its result is then ignored.
        if (stopping) break;
        if (received < 0) {
            const int code = errno;
            if (!isTransientReadError(code)) {
                writeOutputLine(std::string(udpWarning) + "read udp: " + std::strerror(code));
                break;
            }
            if (code == ENOBUFS || code == ENOMEM) {
                // The system is short of memory: say so, and give it a moment.
                writeOutputLine(std::string(udpWarning) + "read udp: " + std::strerror(code));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            continue;
        }
        // For example, a 1500-byte datagram returns 1500 under MSG_TRUNC although only 1024 bytes
        // were copied, so it is dropped whole.
        if (static_cast<size_t>(received) > buffer.size()) {
            writeOutputLine(std::string(broadcastError) + "datagram of " +
                            std::to_string(received) + " bytes is longer than " +
                            std::to_string(datagramSize));
            continue;
        }
        char senderText[INET_ADDRSTRLEN] = "";
        if (sender.sin_family != AF_INET ||
            !inet_ntop(AF_INET, &sender.sin_addr, senderText, sizeof senderText)) {
            writeOutputLine(std::string(broadcastError) + "sender is not an IPv4 address");
            continue;
        }
        // A failed copy (no memory) costs this datagram only.
        bool queued = true;
        recovering("udpReadLoop", [&] {
            queued = announcementQueue->Push(
                {std::string(buffer.data(), static_cast<size_t>(received)), senderText});
        });
        // The reader stops when Push returns false. A copy that throws inside recovering leaves
        // `queued` true, and the loop goes on.
        if (!queued) break;
    }
    // Closing here as well lets discoveryLoop end when the reader stops on its own, for example
    // after a socket error.
    announcementQueue->Close();
    writeOutputLine("udp listener stoped");
}

void ServerManagerStruct::discoveryLoop() {
    using Clock = std::chrono::steady_clock;
    // The first tick comes one period after the loop starts, not at once.
    Clock::time_point nextTick = Clock::now() + settings.tickPeriod;
    serverMessageStruct element;
    for (;;) {
        // A due tick goes first, so a flood of announcements cannot stop ageing.
        const Clock::time_point now = Clock::now();
        if (now >= nextTick) {
            nextTick += settings.tickPeriod;
            // For example, with a 2000 ms period and ageing finished 5000 ms past nextTick, the
            // schedule restarts from now instead of running the missed ticks back to back.
            if (nextTick <= now) nextTick = now + settings.tickPeriod;  // missed ticks are dropped
            // A throwing report handler or a failed allocation costs this
            // tick, not discovery.
            recovering("discoveryLoop", [this] { ageServers(); });
            continue;
        }
        // The wait ends no later than the next tick, so ageing keeps its period when no
        // announcements arrive.
        switch (announcementQueue->PopUntil(nextTick, element)) {
            case AnnouncementQueue::PopResult::Element:
                recovering("discoveryLoop", [this, &element] { absorbAnnouncement(element); });
                break;
            case AnnouncementQueue::PopResult::Timeout:
                break;
            case AnnouncementQueue::PopResult::Closed:
                writeOutputLine("stop refresh timer");
                return;
        }
    }
}

void ServerManagerStruct::absorbAnnouncement(const serverMessageStruct& element) {
    // Discovery is for the local network: anything else is not a server of ours.
    in_addr senderAddress{};
    // An embedded NUL would make c_str() end early, so inet_pton could accept only a prefix of the
    // address.
    if (element.address.find('\0') != std::string::npos ||
        inet_pton(AF_INET, element.address.c_str(), &senderAddress) != 1 ||
        !isLocalNetworkSender(senderAddress)) {
        writeOutputLine(std::string(broadcastError) + "sender is not on the local network");
        return;
    }
    ServerItemStruct record;
    // The sender's address and a fresh Life are the defaults; the message's "ip" or "Life"
    // replaces them when present.
    record.ServerIP = element.address;
    record.Life = freshLife;
    std::string error;
    if (!readServerItem(element.message, record, error)) {
        writeOutputLine(broadcastError + error);
        return;
    }
    // The address goes into request URLs as it stands.
    if (!isAcceptableServerHost(record.ServerIP)) {
        writeOutputLine(std::string(broadcastError) +
                        "\"ip\" is neither an IPv4 address nor a plain host name");
        return;
    }

    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(serverListLock);
        const std::string& id = record.ServerID;
        auto cached = serverInfoCache.find(id);
        // The list is searched only when the ID is already in the cache; otherwise the record is
        // treated as new.
        const int32_t index =
            cached == serverInfoCache.end() ? -1 : ServerArray.FindIndexByServerID(id);
        if (index != -1) {
            ServerItemStruct& known = (*ServerArray.data)[static_cast<size_t>(index)];
            // An unchanged message only refreshes Life and reports nothing. An expired server's
            // cache text is empty, so its next announcement counts as a change.
            if (cached->second == element.message) {
                known.Life = freshLife;
            } else {
                known = record;
                cached->second = element.message;
                changed = true;
            }
        } else if (ServerArray.data && ServerArray.data->size() >= maxDiscoveredServers) {
            // Expired records would otherwise hold the list full for good.
            const int32_t stale = oldestExpiredIndex();
            if (stale < 0) {
                writeOutputLine(std::string(udpWarning) + "server list full (" +
                                std::to_string(maxDiscoveredServers) +
                                " servers): announcement of a new server dropped");
            } else {
                ServerItemStruct& replaced = (*ServerArray.data)[static_cast<size_t>(stale)];
                serverInfoCache.erase(replaced.ServerID);
                // The old ID's entry is erased before the new one is written, so when both IDs are
                // equal the entry remains.
                serverInfoCache[id] = element.message;
                replaced = std::move(record);
                changed = true;
            }
        } else {
            serverInfoCache[id] = element.message;
            // A never-filled list becomes an empty one before the first append.
            if (!ServerArray.data) ServerArray.data.emplace();
            ServerArray.data->push_back(std::move(record));
            changed = true;
        }
    }
    if (changed) reloadView();
}

int32_t ServerManagerStruct::oldestExpiredIndex() const {
    int32_t oldest = -1;
    int32_t oldestLife = 0;
    for (size_t i = 0; i < ServerArray.data->size(); ++i) {
        const ServerItemStruct& server = (*ServerArray.data)[i];
        auto cached = serverInfoCache.find(server.ServerID);
        // An empty cache text marks an expired record; records with no cache entry are never
        // picked.
        if (cached == serverInfoCache.end() || !cached->second.empty()) continue;
        // The lowest Life expired first; among equals, the earlier record.
        if (oldest < 0 || server.Life < oldestLife) {
            oldest = static_cast<int32_t>(i);
            oldestLife = server.Life;
        }
    }
    return oldest;
}

void ServerManagerStruct::ageServers() {
    bool expired = false;
    {
        std::lock_guard<std::mutex> guard(serverListLock);
        if (ServerArray.data) {
            for (ServerItemStruct& server : *ServerArray.data) {
                // Life stops falling at lowestLife. A silent server goes 3, 2, 1, 0, -1 and
                // expires on the tick that reaches -1, then keeps counting down to -21.
                if (server.Life >= lowestLife + 1) --server.Life;
                if (server.Life >= 0) continue;
                auto cached = serverInfoCache.find(server.ServerID);
                // Clearing the text makes each server's expiry report once, because later ticks
                // find it already empty.
                if (cached != serverInfoCache.end() && !cached->second.empty()) {
                    cached->second.clear();
                    expired = true;
                }
            }
        }
    }
    if (expired) reloadView();
}

}  // namespace kovra
