// The control groups of a player: playback, video, audio and subtitles. Each
// points at the player's media-player handle, so it always acts on the media
// player held at the moment of the call and does nothing while none is held.
// Times are milliseconds here; libVLC's delays are microseconds.
#ifndef KOVRA_VLC_PLAYER_CONTROLS_H
#define KOVRA_VLC_PLAYER_CONTROLS_H

#include <vlc/vlc.h>

#include <cstdint>
#include <string>

#include "callbacks_holder.h"
#include "vlc_callbacks.h"
#include "vlc_media_player.h"

namespace vlc {

class playback {
public:
    explicit playback(const media_player* player) : _player(player) {}

    float get_rate() const;
    void set_rate(float rate);
    float get_position() const;
    void set_position(float position);
    int64_t get_time() const;
    void set_time(int64_t ms);
    int64_t get_length() const;
    float get_fps() const;

private:
    const media_player* _player;
};

class video {
public:
    explicit video(const media_player* player) : _player(player) {}

    bool has_vout() const;
    float get_adjust_float(unsigned option, float default_value) const;
    void set_adjust_float(unsigned option, float value);
    int get_adjust_int(unsigned option, int default_value) const;
    void set_adjust_int(unsigned option, int value);
    unsigned track_count() const;
    int get_track() const;
    void set_track(int position);

private:
    const media_player* _player;
};

// Mute and volume changes made here are reported to the audio listeners on
// the calling thread, whatever libVLC answered.
class audio : public callbacks_holder<audio_events_callback> {
public:
    explicit audio(const media_player* player) : _player(player) {}

    bool is_muted() const;
    void toggle_mute();
    void set_mute(bool mute);
    unsigned get_volume() const;
    void set_volume(unsigned volume);
    unsigned track_count() const;
    int get_track() const;
    void set_track(int position);
    int get_channel() const;
    void set_channel(int channel);
    int64_t get_delay() const;
    void set_delay(int64_t ms);

    void notify(audio_event_e event);

private:
    const media_player* _player;
};

class subtitles {
public:
    explicit subtitles(const media_player* player) : _player(player) {}

    int track_count() const;
    int get_track() const;
    void set_track(int position);
    int64_t get_delay() const;
    void set_delay(int64_t ms);
    bool load_file(const std::string& path);

private:
    const media_player* _player;
};

}  // namespace vlc

#endif  // KOVRA_VLC_PLAYER_CONTROLS_H
