// A live service reply: the address picker and the result's JSON.
#include <string>

#include "fuzz_target.h"
#include "live_playback.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const cntv::LivePlaybackStruct result = cntv::parseCNTVLiveSource(body);
    KOVRA_FUZZ_CHECK(result.Error.empty() || result.Error == "no result");
    if (result.playbackUrlStructList.data) {
        for (const cntv::PlaybackUrlStruct& url : *result.playbackUrlStructList.data) {
            // Only web addresses reach the player.
            const std::string start = url.Url.substr(0, 8);
            KOVRA_FUZZ_CHECK(!url.Url.empty());
            KOVRA_FUZZ_CHECK(url.UrlType == "flv" || url.UrlType == "hls" || url.UrlType == "hds");
            KOVRA_FUZZ_CHECK(start.find("://") != std::string::npos);
        }
    }
    result.MarshalJSON();
    return 0;
}
