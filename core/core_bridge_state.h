// The interface layer's own state: the reload delegates that tie the core's
// managers to the shell's callbacks. Exists from load, never freed; touched by
// entry calls on the GUI thread and read by the reloads they cause.
#pragma once

#include <memory>

#include "file_manager.h"
#include "playlist_manager.h"
#include "reload_view.h"

namespace kovra {

struct CoreBridgeState {
    kovraReloadViewStruct serverDelegate;              // installed on the server manager
    kovraReloadViewStruct rootFileManagerDelegate;     // installed on the root lister
    kovraReloadViewStruct contentFileManagerDelegate;  // installed on the content lister
    FileManagerStruct rootFileManager;                 // shared roots of the server last opened
    FileManagerStruct contentFileManager;  // folder last browsed; source of playback addresses
    std::shared_ptr<PlaylistManager> playlistManager;  // rebuilt on every playback-address request
};

extern CoreBridgeState coreBridgeState;

// Reports the server manager's two lists through SignalHandler_RefreshServerList,
// on the calling thread, holding no lock during the call. Each report has a
// number, taken with its texts, that serverListReportNumber() gives inside
// the callback: reports of different threads may reach the callback in
// another order than their texts were built.
void sendServerLists();

// Report the root or the content lister's two lists through
// SignalHandler_RefreshRootFileList or SignalHandler_RefreshContentFileList.
void sendRootFileLists();
void sendContentFileLists();

}  // namespace kovra
