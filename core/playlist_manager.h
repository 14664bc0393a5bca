// The playable files of the last content listing and their playback addresses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kovra {

struct PlaylistItem {
    std::string ServerID;  // chooses the token that goes into the address
    std::string ItemName;
    std::string ItemID;
    std::string ItemUrl;  // an explicit address; empty for every item the core makes
    int32_t UrlType = 0;
    std::string ItemPlaybackMode;  // only "Direct" items have an address
    std::string IP;
    int32_t Port = 0;
    float LastPosition = 0;

    // "http://IP:Port/localshare/v1/playback/<ItemID>?token=<token of ServerID>",
    // ItemUrl when set, or "" for an item that is not "Direct" or whose server
    // address is unusable.
    std::string GetPlaybackUrl() const;

    // The same with the token given; what GetPlaybackUrl runs.
    std::string playbackUrlWithToken(const std::string& token) const;
};

struct PlaylistManager {
    std::vector<PlaylistItem> data;

    // The first item whose ItemID equals `id` byte for byte, or null.
    const PlaylistItem* FindElementByItemID(const std::string& id) const;
};

}  // namespace kovra
