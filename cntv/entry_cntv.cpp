// The live-channel resolver's two entry functions of kovra_core.h.
#include "channel_catalog.h"
#include "entry_frame.h"
#include "kovra_core.h"
#include "live_playback.h"

extern "C" {

char* callbackSignalHandlerGetCNTV(void) {
    kovra::waitForCoreStart();
    return kovra::recovering<char*>("callback SignalHandler::getCNTV", nullptr,
                                    [] { return kovra::resultText(cntv::GetCNTV("")); });
}

char* callbackSignalHandlerGetCNTVPlaybackInfo(const char* channelID) {
    kovra::waitForCoreStart();
    std::string text;
    // No exception may leave the interface: every failure is the empty text.
    try {
        cntv::LivePlaybackStruct result = cntv::GetPlaybackStruct(kovra::entryText(channelID));
        if (result.Error.empty()) text = result.MarshalJSON().value_or(std::string());
    } catch (...) {
        text.clear();
    }
    return kovra::resultText(text);
}

}  // extern "C"
