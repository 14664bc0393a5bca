#include "core_bridge_state.h"

#include <mutex>
#include <string>

#include "kovra_core.h"
#include "server_manager.h"

namespace kovra {

CoreBridgeState coreBridgeState;

void sendServerLists() {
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
