// Owning handle of one libVLC media player reference.
#ifndef KOVRA_VLC_MEDIA_PLAYER_H
#define KOVRA_VLC_MEDIA_PLAYER_H

#include <vlc/vlc.h>

#include "vlc_media.h"

namespace vlc {

// Every operation does nothing (or gives the neutral value) while no media
// player is held.
class media_player {
public:
    media_player() = default;
    media_player(const media_player&) = delete;
    media_player& operator=(const media_player&) = delete;
    ~media_player();

    // A null instance is refused and the held media player stays.
    bool open(libvlc_instance_t* instance);
    void close();

    libvlc_media_player_t* get_mp() const { return _mp; }
    libvlc_state_t get_state() const;

    void play();
    // Pauses; a paused player stays paused.
    void pause();
    // Pauses a playing player, resumes a paused one.
    void toggle_pause();
    void stop();

    void set_media(const media& m);
    media current_media() const;

private:
    libvlc_instance_t* _instance = nullptr;  // not owned; null while closed
    libvlc_media_player_t* _mp = nullptr;    // one owned reference, or null
};

}  // namespace vlc

#endif  // KOVRA_VLC_MEDIA_PLAYER_H
