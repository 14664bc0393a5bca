// A folder lister: asks a media server for one folder (or its shared roots)
// and keeps the reply split into folders and files for the scene.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "file_info.h"
#include "http_client.h"
#include "playlist_manager.h"
#include "reload_view.h"

namespace kovra {

struct FileManagerStruct : reloadViewStruct {
    std::string DisplayName;  // never set or read
    std::string FolderPath;   // "" lists the server's shared roots
    std::string IPAddress;
    int32_t Port = 0;
    std::string ServerID;  // the key of the server's password
    // Both absent before the first listing; each listing replaces them.
    std::shared_ptr<FileInfoStructList> FileArray;
    std::shared_ptr<FileInfoStructList> FolderArray;

    // The listing's bounds: 10 s to connect, 10 s for the exchange. Only
    // tests change them.
    HttpBounds requestBounds;

    // Empties and reports both lists, asks the server for FolderPath with the
    // token of ServerID, and on a usable reply reports the new lists. False
    // on any failure; only a failed request writes a line.
    bool RefreshPlaylist();

    // The same with the token given; what RefreshPlaylist runs.
    bool refreshPlaylistWithToken(const std::string& token);

    // One "Direct" item per entry of FileArray, in order; empty before the
    // first listing.
    std::shared_ptr<PlaylistManager> GetPlaylistManager() const;
};

}  // namespace kovra
