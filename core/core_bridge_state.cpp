#include "core_bridge_state.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "kovra_core.h"
#include "server_manager.h"

namespace kovra {

CoreBridgeState coreBridgeState;

namespace {

// Server-list reports are numbered in the order their lists are built: the
// number is taken under serverListLock together with the texts. Reports of
// different threads may reach the shell in another order, since none waits
// for another while the shell's handler runs; the numbers let the shell tell
// an older report from a newer one.
std::atomic<uint64_t> lastReportNumber{0};

// The number of the report this thread is handing over; 0 outside one.
thread_local uint64_t reportNumberHandedOver = 0;

// Sets this thread's report number for the callback, and puts back the outer
// one after it: a handler may report again on the same thread.
class HandingOver {
public:
    explicit HandingOver(uint64_t number) : outer(reportNumberHandedOver) {
        reportNumberHandedOver = number;
    }
    ~HandingOver() { reportNumberHandedOver = outer; }
    HandingOver(const HandingOver&) = delete;
    HandingOver& operator=(const HandingOver&) = delete;

private:
    const uint64_t outer;
};

}  // namespace

void sendServerLists() {
    ServerManagerStruct& manager = GetServerManager();
    std::string serverListJson, manuallyAddedServerListJson;
    uint64_t number = 0;
    {
        std::lock_guard<std::mutex> guard(manager.serverListLock);
        number = ++lastReportNumber;
        serverListJson = manager.ServerArray.GetJson();
        manuallyAddedServerListJson = manager.ManuallyAddedServerArray.GetJson();
    }
    // Unlocked: a handler may call an entry function that takes the lock
    // again, and the discovery thread never waits for the scene's handlers.
    HandingOver handingOver(number);
    SignalHandler_RefreshServerList(serverListJson.c_str(), manuallyAddedServerListJson.c_str());
}

}  // namespace kovra

uint64_t serverListReportNumber() {
    using namespace kovra;
    if (reportNumberHandedOver != 0) return reportNumberHandedOver;
    // A report from outside the core is newer than every list built so far.
    return ++lastReportNumber;
}
