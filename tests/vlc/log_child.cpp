// Plays one address on the program's shared libVLC instance until libVLC
// gives up on it, then ends: exit status 0 once the error event came, 1 when
// it did not come within 60 s. Argument 2, "verbose", turns verbose logging on.
#include <vlc/vlc.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "QmlAvConfig.h"

namespace {

std::mutex lock;
std::condition_variable changed;
bool failed = false;

void on_error(const libvlc_event_t*, void*) {
    std::lock_guard<std::mutex> guard(lock);
    failed = true;
    changed.notify_all();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    QmlAvConfig& config = QmlAvConfig::instance();
    config.setVerboseLogging(argc > 2 && std::strcmp(argv[2], "verbose") == 0);
    libvlc_instance_t* instance = config.acquireInstance();
    if (!instance) return 2;
    libvlc_media_t* media = libvlc_media_new_location(instance, argv[1]);
    libvlc_media_player_t* player = libvlc_media_player_new_from_media(media);
    libvlc_media_release(media);
    libvlc_event_attach(libvlc_media_player_event_manager(player),
                        libvlc_MediaPlayerEncounteredError, on_error, nullptr);
    libvlc_media_player_play(player);
    bool seen = false;
    {
        std::unique_lock<std::mutex> guard(lock);
        seen = changed.wait_for(guard, std::chrono::seconds(60), [] { return failed; });
    }
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    config.releaseInstance(instance);
    return seen ? 0 : 1;
}
