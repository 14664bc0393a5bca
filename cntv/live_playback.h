// The live playback lookup: asks the live service for a channel's stream
// addresses and sorts them by kind.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "http_client.h"

namespace cntv {

struct PlaybackUrlStruct {
    std::string UrlType;  // "flv", "hls" or "hds"
    std::string Url;
};

struct PlaybackUrlStructList {
    // Absent until the first address is found.
    std::optional<std::vector<PlaybackUrlStruct>> data;
};

struct LivePlaybackStruct {
    std::string Error;        // "" on success, "no result" on failure
    std::string ChannelID;    // not filled by the lookup
    std::string ChannelName;  // not filled by the lookup
    PlaybackUrlStructList playbackUrlStructList;

    // {"ChannelID":..,"ChannelName":..,"Error":..,"PlaybackInfo":[{"UrlType":..,"Url":..},..]}
    // compact, with "PlaybackInfo" null when no address was found;
    // std::nullopt when the writer fails.
    std::optional<std::string> MarshalJSON() const;
};

// The lookup's bounds: 10 s to connect, 15 s in all, a body of at most 1 MiB.
kovra::HttpBounds liveLookupBounds();

// GET http://<live host>/api2/live.do?channel=pa://cctv_p2p_hd<channelID>.
// Every failure gives Error "no result"; a failed request or an unreadable
// body writes its error text on standard output.
LivePlaybackStruct GetPlaybackStruct(const std::string& channelID);

// The same against the given host ("host" or "host:port") and bounds; what
// GetPlaybackStruct runs with the configured host and liveLookupBounds().
LivePlaybackStruct GetPlaybackStruct(const std::string& channelID, const std::string& host,
                                     const kovra::HttpBounds& bounds);

// Picks the addresses out of a reply: "ack" must be exactly "yes"; the string
// members of "flv_url", "hls_url" and "hds_url" become addresses of kind
// "flv", "hls" and "hds", in that order of kinds. Empty texts, non-strings,
// "hls" addresses containing "audio" and addresses that are not http or https
// are skipped.
LivePlaybackStruct parseCNTVLiveSource(const std::string& body);

}  // namespace cntv
