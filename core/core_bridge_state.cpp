#include "core_bridge_state.h"

#include <mutex>
#include <string>

#include "kovra_core.h"
#include "server_manager.h"

namespace kovra {

CoreBridgeState coreBridgeState;

void sendServerLists() {
    // Reports reach the shell in the order their texts were built, so the
    // shell may take the last one it got for the newest lists (it coalesces
    // the discovery thread's reports). Recursive: a handler that runs during
    // a report made on the GUI thread may add or remove a server, which
    // reports again on the same thread.
    // Never destroyed: the discovery thread may report while the process ends.
    static std::recursive_mutex& reportOrder = *new std::recursive_mutex;
    std::lock_guard<std::recursive_mutex> ordered(reportOrder);
    ServerManagerStruct& manager = GetServerManager();
    std::string serverListJson, manuallyAddedServerListJson;
    {
        std::lock_guard<std::mutex> guard(manager.serverListLock);
        serverListJson = manager.ServerArray.GetJson();
        manuallyAddedServerListJson = manager.ManuallyAddedServerArray.GetJson();
    }
    // Unlocked: a handler may call an entry function that takes the lock again.
    SignalHandler_RefreshServerList(serverListJson.c_str(), manuallyAddedServerListJson.c_str());
}

}  // namespace kovra
