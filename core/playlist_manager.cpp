#include "playlist_manager.h"

#include "password_manager.h"
#include "query_escape.h"
#include "server_address.h"

namespace kovra {

std::string PlaylistItem::GetPlaybackUrl() const {
    return playbackUrlWithToken(GetPasswordManager().getTokenForServer(ServerID));
}

std::string PlaylistItem::playbackUrlWithToken(const std::string& token) const {
    if (ItemPlaybackMode != "Direct") return "";
    if (!ItemUrl.empty()) return ItemUrl;
    std::optional<std::string> base = serverBaseUrl(IP, Port);
    if (!base) return "";
    // The ID is the server's own text: escape what would end or break the
    // path, keep every URL-safe ID byte-identical. The token is Base64url and
    // needs no escaping.
    return *base + "/localshare/v1" + "/playback" + "/" + pathSegmentEscape(ItemID) +
           "?token=" + token;
}

const PlaylistItem* PlaylistManager::FindElementByItemID(const std::string& id) const {
    for (const PlaylistItem& item : data)
        if (item.ItemID == id) return &item;
    return nullptr;
}

}  // namespace kovra
