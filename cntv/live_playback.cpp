/*
 * Looks up a channel's live stream addresses. GetPlaybackStruct builds the request URL from the
 * host and the escaped channel ID, fetches it within fixed bounds, and hands the body to
 * parseCNTVLiveSource, which keeps acknowledged http or https addresses grouped by kind. Every
 * failure becomes the same "no result" value, and MarshalJSON turns a result into the compact text
 * that the entry function returns.
 */
#include "live_playback.h"

#include <nlohmann/json.hpp>

#include "ascii_text.h"
#include "diagnostics.h"
#include "json_error_text.h"
#include "query_escape.h"
#include "settings.h"

namespace cntv {
namespace {

// This is the only failure value: Error is set and there is no address list, so a caller cannot
// tell a network failure from a refused reply.
LivePlaybackStruct noResult() {
    LivePlaybackStruct result;
    result.Error = "no result";
    return result;
}

// The player is handed only web streams, never a file, device or other scheme.
bool isWebAddress(const std::string& url) {
    return kovra::startsWithIgnoringAsciiCase(url, "http://") ||
           kovra::startsWithIgnoringAsciiCase(url, "https://");
}

}  // namespace

std::optional<std::string> LivePlaybackStruct::MarshalJSON() const {
    try {
        // ordered_json keeps keys in insertion order, so the text starts with ChannelID instead of
        // following sorted key order.
        nlohmann::ordered_json object;
        object["ChannelID"] = ChannelID;
        object["ChannelName"] = ChannelName;
        object["Error"] = Error;
        object["PlaybackInfo"] = nullptr;
        if (playbackUrlStructList.data) {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const PlaybackUrlStruct& url : *playbackUrlStructList.data) {
                nlohmann::ordered_json item;
                item["UrlType"] = url.UrlType;
                item["Url"] = url.Url;
                list.push_back(std::move(item));
            }
            object["PlaybackInfo"] = std::move(list);
        }
        // dump throws a type_error on text that is not valid UTF-8, and that error lands in the
        // catch below.
        return object.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

kovra::HttpBounds liveLookupBounds() {
    kovra::HttpBounds bounds;
    bounds.connect = std::chrono::seconds(10);
    bounds.exchange = std::chrono::milliseconds(0);
    bounds.overall = std::chrono::seconds(15);
    // 1u << 20 is 1,048,576 bytes.
    bounds.maxBodyBytes = 1u << 20;
    return bounds;
}

LivePlaybackStruct GetPlaybackStruct(const std::string& channelID) {
    return GetPlaybackStruct(channelID, kovra::settings::cntvHost(), liveLookupBounds());
}

LivePlaybackStruct GetPlaybackStruct(const std::string& channelID, const std::string& host,
                                     const kovra::HttpBounds& bounds) {
    // The fixed part goes out as it stands (the service expects "pa://" raw);
    // the channel ID is escaped so that it cannot add parameters.
    std::string url = "http://" + host + "/api2/live.do?channel=pa://cctv_p2p_hd" +
                      kovra::unreservedEscape(channelID);
    kovra::HttpReply reply = kovra::httpGet(url, bounds);
    // Any outcome other than Complete is logged, and its body is never parsed.
    if (reply.outcome != kovra::HttpOutcome::Complete) {
        kovra::writeOutputLine(kovra::joinedErrors(reply.errors));
        return noResult();
    }
    return parseCNTVLiveSource(reply.body);
}

LivePlaybackStruct parseCNTVLiveSource(const std::string& body) {
    nlohmann::json reply;
    try {
        reply = nlohmann::json::parse(body);
    } catch (const nlohmann::json::exception& error) {
        kovra::writeOutputLine("live reply: " + kovra::jsonErrorText(error));
        return noResult();
    }
    if (!reply.is_object()) return noResult();
    auto ack = reply.find("ack");
    // The match is exact and case-sensitive. An acknowledged reply with no usable address still
    // succeeds, with an empty Error and no list.
    if (ack == reply.end() || !ack->is_string() || ack->get_ref<const std::string&>() != "yes")
        return noResult();

    LivePlaybackStruct result;
    static const std::pair<const char*, const char*> kinds[] = {
        {"flv_url", "flv"}, {"hls_url", "hls"}, {"hds_url", "hds"}};
    // The fixed array sets the order of kinds. Within one kind, nlohmann::json walks object
    // members in sorted key order, not in reply order.
    for (const auto& [member, kind] : kinds) {
        auto urls = reply.find(member);
        if (urls == reply.end() || !urls->is_object()) continue;
        const bool isHls = std::string(kind) == "hls";
        for (const auto& value : *urls) {
            if (!value.is_string()) continue;
            const std::string& url = value.get_ref<const std::string&>();
            if (url.empty()) continue;
            // The case-sensitive substring test drops any hls address that contains "audio"
            // anywhere in it.
            if (isHls && url.find("audio") != std::string::npos) continue;
            if (!isWebAddress(url)) continue;
            if (!result.playbackUrlStructList.data) result.playbackUrlStructList.data.emplace();
            result.playbackUrlStructList.data->push_back({kind, url});
        }
    }
    return result;
}

}  // namespace cntv
