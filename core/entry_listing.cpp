// Entry functions of the folder listings, the password check and playback
// addresses, and the two reports of the folder listers.
#include <string>

#include "core_bridge_state.h"
#include "entry_frame.h"
#include "kovra_core.h"
#include "password_manager.h"

namespace kovra {
namespace {

// A lister reloads only inside a listing, when its lists exist; "null" keeps
// a stray reload harmless.
std::string listJson(const std::shared_ptr<FileInfoStructList>& list) {
    return list ? list->GetJson() : "null";
}

}  // namespace

void sendRootFileLists() {
    const FileManagerStruct& lister = coreBridgeState.rootFileManager;
    // The texts stay in locals until the callback returns, which keeps their c_str pointers valid
    // for the whole call.
    const std::string folderListJson = listJson(lister.FolderArray);
    const std::string fileListJson = listJson(lister.FileArray);
    SignalHandler_RefreshRootFileList(folderListJson.c_str(), fileListJson.c_str());
}

// Works the same way as the root report, but reads from the content lister.
void sendContentFileLists() {
    const FileManagerStruct& lister = coreBridgeState.contentFileManager;
    const std::string folderListJson = listJson(lister.FolderArray);
    const std::string fileListJson = listJson(lister.FileArray);
    SignalHandler_RefreshContentFileList(folderListJson.c_str(), fileListJson.c_str());
}

}  // namespace kovra

extern "C" {

void callbackSignalHandlerGetContentFileList(const char* serverID, const char* ipAddress,
                                             int32_t port, const char* folderPath) {
    using namespace kovra;
    // Runs before any work, so the core's process-wide setup is finished before the lister is
    // touched.
    waitForCoreStart();
    recovering("callback SignalHandler::getContentFileList", [&] {
        FileManagerStruct& lister = coreBridgeState.contentFileManager;
        lister.ServerID = entryText(serverID);
        lister.IPAddress = entryText(ipAddress);
        lister.Port = port;
        lister.FolderPath = entryText(folderPath);
        // Every field is set before RefreshPlaylist, which works from them; a null text arrives as
        // an empty one.
        lister.RefreshPlaylist();
    });
}

void callbackSignalHandlerGetRootFileList(const char* serverID, const char* ipAddress,
                                          int32_t port) {
    using namespace kovra;
    waitForCoreStart();
    recovering("callback SignalHandler::getRootFileList", [&] {
        FileManagerStruct& lister = coreBridgeState.rootFileManager;
        lister.ServerID = entryText(serverID);
        lister.IPAddress = entryText(ipAddress);
        lister.Port = port;
        // Clearing the path removes any folder path that an earlier call left on the shared root
        // lister.
        lister.FolderPath.clear();
        lister.RefreshPlaylist();
    });
}

int32_t callbackSignalHandlerCheckServerPassword(const char* serverID, const char* ipAddress,
                                                 int32_t port) {
    using namespace kovra;
    waitForCoreStart();
    // An exception inside the check yields 0 through the guard.
    return recovering<int32_t>("callback SignalHandler::checkServerPassword", 0, [&] {
        return GetPasswordManager().CheckServerPassword(entryText(serverID), entryText(ipAddress),
                                                        port);
    });
}

char* callbackSignalHandlerGetLocalSharePlaybackUrl(const char* fileID) {
    using namespace kovra;
    waitForCoreStart();
    return recovering<char*>("callback SignalHandler::getLocalSharePlaybackUrl", nullptr, [&] {
        const std::string id = entryText(fileID);
        // The manager is rebuilt from the content lister on every call and kept in the shared
        // state, so the item it hands out stays owned while its address is read.
        coreBridgeState.playlistManager = coreBridgeState.contentFileManager.GetPlaylistManager();
        const PlaylistItem* item = coreBridgeState.playlistManager->FindElementByItemID(id);
        // An unknown ID gives an empty text, not null; null comes only from a caught exception or
        // a failed allocation.
        return resultText(item ? item->GetPlaybackUrl() : std::string());
    });
}

}  // extern "C"
