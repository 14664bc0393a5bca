// The manually added servers of the server manager: add, remove, and keep the
// list in the database after every change.
#include "server_manager.h"

namespace kovra {
namespace {
const char* const manualServersTag = "manuallyAddedServer";
}

void ServerManagerStruct::AppendManuallyAddedServerItem(const ServerItemStruct& record) {
    if (record.ServerIP.empty()) return;
    {
        std::lock_guard<std::mutex> guard(serverListLock);
        if (!ManuallyAddedServerArray.data) ManuallyAddedServerArray.data.emplace();
        ManuallyAddedServerArray.data->push_back(record);
        ManuallyAddedServerArray.saveToDB(db, manualServersTag);
    }
    reloadView();
}

void ServerManagerStruct::RemoveManuallyAddedServerItemAtIndex(int32_t index) {
    {
        std::lock_guard<std::mutex> guard(serverListLock);
        auto& records = ManuallyAddedServerArray.data;
        if (records && index >= 0 && static_cast<size_t>(index) < records->size())
            records->erase(records->begin() + index);
        // Saved and reported whatever the index, so the scene always sees the
        // list as stored.
        ManuallyAddedServerArray.saveToDB(db, manualServersTag);
    }
    reloadView();
}

}  // namespace kovra
