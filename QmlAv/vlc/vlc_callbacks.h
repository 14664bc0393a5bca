// The two listener interfaces through which the wrapper reports to its users.
// Listeners are never deleted through these interfaces, so the destructors
// are protected and not virtual.
#ifndef KOVRA_VLC_CALLBACKS_H
#define KOVRA_VLC_CALLBACKS_H

#include <vlc/vlc.h>

namespace vlc {

// Media-player (and media-list) events, called on libVLC's event threads.
// The record is libVLC's and valid only during the call: copy what you need.
class media_player_events_callback {
public:
    virtual void on_player_event(const libvlc_event_t* event) = 0;

protected:
    ~media_player_events_callback() = default;
};

enum audio_event_e {
    mute_changed = 0,
    volume_changed = 1,
};

// Mute and volume changes made through vlc::audio, called on the thread that
// made the change.
class audio_events_callback {
public:
    virtual void on_audio_event(audio_event_e event) = 0;

protected:
    ~audio_events_callback() = default;
};

}  // namespace vlc

#endif  // KOVRA_VLC_CALLBACKS_H
