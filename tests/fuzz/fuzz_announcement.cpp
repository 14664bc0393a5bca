// An announcement datagram through the whole merge: reading the record,
// checking the sender and the announced address, the list cap, ageing, and
// writing the list back as JSON.
#include <string>

#include "announcement_checks.h"
#include "fuzz_target.h"
#include "server_item.h"
#include "server_manager.h"

namespace {

// Long-lived, so the list fills up (and hits its cap) over a run.
kovra::ServerManagerStruct& manager() {
    static auto* instance = new kovra::ServerManagerStruct(
        kovra::DiscoverySettings{0, std::chrono::hours(1), INADDR_LOOPBACK}, nullptr);
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    kovra::ServerItemStruct record;
    std::string error;
    const bool read = kovra::readServerItem(text, record, error);
    if (!read) {
        KOVRA_FUZZ_CHECK(!error.empty());
        // The error line must not repeat what the sender wrote.
        KOVRA_FUZZ_CHECK(size <= 64 || error.find(text) == std::string::npos);
    }

    std::optional<std::vector<kovra::ServerItemStruct>> records;
    kovra::readServerItemArray(text, records, error);

    manager().absorbAnnouncement({text, "192.168.1.7"});
    if (size % 7 == 0) manager().ageServers();
    std::lock_guard<std::mutex> guard(manager().serverListLock);
    KOVRA_FUZZ_CHECK(!manager().ServerArray.data ||
                     manager().ServerArray.data->size() <=
                         kovra::ServerManagerStruct::maxDiscoveredServers);
    KOVRA_FUZZ_CHECK(manager().serverInfoCache.size() ==
                     (manager().ServerArray.data ? manager().ServerArray.data->size() : 0));
    // Whatever was listed has an address that a URL can carry.
    if (manager().ServerArray.data)
        for (const kovra::ServerItemStruct& server : *manager().ServerArray.data)
            KOVRA_FUZZ_CHECK(kovra::isAcceptableServerHost(server.ServerIP));
    return 0;
}
