#include "file_manager.h"

#include <algorithm>

#include "diagnostics.h"
#include "password_manager.h"
#include "query_escape.h"
#include "server_address.h"

namespace kovra {

bool FileManagerStruct::RefreshPlaylist() {
    return refreshPlaylistWithToken(GetPasswordManager().getTokenForServer(ServerID));
}

bool FileManagerStruct::refreshPlaylistWithToken(const std::string& token) {
    // A report handler may start another listing on this lister; this one
    // goes on with what it was asked and fills its lists locally.
    const std::string serverID = ServerID, ipAddress = IPAddress, folderPath = FolderPath;
    const int32_t port = Port;

    FileArray = std::make_shared<FileInfoStructList>();
    FolderArray = std::make_shared<FileInfoStructList>();
    reloadView();

    std::optional<std::string> base = serverBaseUrl(ipAddress, port);
    if (!base) {
        writeOutputLine(errorListLine({"unusable server address"}));
        return false;
    }
    std::string url = *base + "/localshare/v1" + "/playlist" + "?" +
                      formEncode({{"filePath", folderPath}, {"token", token}});
    HttpReply reply = httpGet(url, requestBounds);
    if (reply.outcome == HttpOutcome::Failed) {
        writeOutputLine(errorListLine(reply.errors));
        return false;
    }
    if (reply.status != 200) return false;

    // A body cut short is read as it arrived; the strict reader refuses it
    // unless what arrived is whole JSON.
    std::optional<std::vector<FileInfoStruct>> entries = readFileEntries(reply.body);
    reply.body = std::string();  // up to the listing cap: not kept through the reports
    if (!entries) return false;

    // Split in place: a big folder's entries are not copied once more.
    auto files = std::make_shared<FileInfoStructList>();
    auto folders = std::make_shared<FileInfoStructList>();
    for (FileInfoStruct& entry : *entries)
        if (entry.IsDir) folders->append(std::move(entry));
    entries->erase(std::remove_if(entries->begin(), entries->end(),
                                  [](const FileInfoStruct& entry) { return entry.IsDir; }),
                   entries->end());
    if (!entries->empty()) files->data = std::move(entries);

    // The lists and the server they came from are installed together, so
    // playback addresses never pair one server's files with another's address.
    ServerID = serverID;
    IPAddress = ipAddress;
    Port = port;
    FolderPath = folderPath;
    FileArray = std::move(files);
    FolderArray = std::move(folders);
    reloadView();
    return true;
}

std::shared_ptr<PlaylistManager> FileManagerStruct::GetPlaylistManager() const {
    auto manager = std::make_shared<PlaylistManager>();
    if (!FileArray || !FileArray->data) return manager;
    for (const FileInfoStruct& entry : *FileArray->data) {
        PlaylistItem item;
        item.ServerID = ServerID;
        item.IP = IPAddress;
        item.Port = Port;
        item.ItemName = entry.FileName;
        item.ItemID = entry.ID;
        item.ItemPlaybackMode = "Direct";
        manager->data.push_back(std::move(item));
    }
    return manager;
}

}  // namespace kovra
