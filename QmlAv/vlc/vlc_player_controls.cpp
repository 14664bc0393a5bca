/*
 * Forwards each control call to libVLC through the media-player handle the player holds at call
 * time, and returns a fallback when there is none. Track getters and setters go through libVLC's
 * description lists to turn track ids into positions and back. Audio's mute and volume setters
 * then tell the audio listeners. Negative counts, times and volumes from libVLC read as 0.
 */
#include "vlc_player_controls.h"

#include "vlc_deprecated.h"
#include "vlc_track_description.h"

namespace vlc {
namespace {

using description_getter = libvlc_track_description_t* (*)(libvlc_media_player_t*);

// The position of libVLC's current track in its description list; -1
// without a list.
int current_track_position(libvlc_media_player_t* mp, description_getter describe, int current_id) {
    // The list is fetched fresh on each call and released before returning, so the position
    // matches the tracks at that moment.
    libvlc_track_description_t* list = describe(mp);
    if (!list) return -1;
    // With listed ids 0, 2, 5 and current id 5, the position is 2; an id not in the list gives -1.
    int position = track_index_of_id(list, current_id);
    libvlc_track_description_list_release(list);
    return position;
}

// Selects the track at a position of libVLC's description list; a position
// outside the list passes -1 on. Nothing without a list.
template <typename Setter>
void select_track_position(libvlc_media_player_t* mp, description_getter describe, int position,
                           Setter set) {
    libvlc_track_description_t* list = describe(mp);
    if (!list) return;
    // The id is taken out before the release, so set gets a plain int and nothing that points into
    // the freed list.
    int id = track_id_at_index(list, position);
    libvlc_track_description_list_release(list);
    set(mp, id);
}

}  // namespace

// playback

float playback::get_rate() const {
    libvlc_media_player_t* mp = _player->get_mp();
    // Without a media player the rate reads as normal speed, 1.0.
    return mp ? libvlc_media_player_get_rate(mp) : 1.0f;
}

void playback::set_rate(float rate) {
    if (libvlc_media_player_t* mp = _player->get_mp()) libvlc_media_player_set_rate(mp, rate);
}

float playback::get_position() const {
    libvlc_media_player_t* mp = _player->get_mp();
    if (!mp) return 0.0f;
    float position = libvlc_media_player_get_position(mp);
    // A negative answer from libVLC reads as the start, 0.
    return position < 0.0f ? 0.0f : position;
}

void playback::set_position(float position) {
    if (libvlc_media_player_t* mp = _player->get_mp())
        libvlc_media_player_set_position(mp, position);
}

int64_t playback::get_time() const {
    libvlc_media_player_t* mp = _player->get_mp();
    if (!mp) return 0;
    libvlc_time_t time = libvlc_media_player_get_time(mp);
    // A negative time from libVLC reads as 0, so callers never do arithmetic with a negative
    // millisecond count.
    return time < 0 ? 0 : time;
}

void playback::set_time(int64_t ms) {
    if (libvlc_media_player_t* mp = _player->get_mp()) libvlc_media_player_set_time(mp, ms);
}

int64_t playback::get_length() const {
    libvlc_media_player_t* mp = _player->get_mp();
    if (!mp) return 0;
    libvlc_time_t length = libvlc_media_player_get_length(mp);
    return length < 0 ? 0 : length;
}

float playback::get_fps() const {
    libvlc_media_player_t* mp = _player->get_mp();
    if (!mp) return 0.0f;
    // The frame-rate getter is deprecated in libVLC; the macros allow that one call without a
    // warning.
    KOVRA_VLC_ALLOW_DEPRECATED_BEGIN
    return libvlc_media_player_get_fps(mp);
    KOVRA_VLC_ALLOW_DEPRECATED_END
}

// video

bool video::has_vout() const {
    libvlc_media_player_t* mp = _player->get_mp();
    // True only when a media player exists and libVLC reports at least one video output.
    return mp && libvlc_media_player_has_vout(mp) != 0;
}

float video::get_adjust_float(unsigned option, float default_value) const {
    libvlc_media_player_t* mp = _player->get_mp();
    // The caller's default_value is used only when no media player is held; otherwise libVLC's
    // answer is returned as it is.
    return mp ? libvlc_video_get_adjust_float(mp, option) : default_value;
}

void video::set_adjust_float(unsigned option, float value) {
    if (libvlc_media_player_t* mp = _player->get_mp())
        libvlc_video_set_adjust_float(mp, option, value);
}

int video::get_adjust_int(unsigned option, int default_value) const {
    libvlc_media_player_t* mp = _player->get_mp();
    return mp ? libvlc_video_get_adjust_int(mp, option) : default_value;
}

void video::set_adjust_int(unsigned option, int value) {
    if (libvlc_media_player_t* mp = _player->get_mp())
        libvlc_video_set_adjust_int(mp, option, value);
}

unsigned video::track_count() const {
    libvlc_media_player_t* mp = _player->get_mp();
    if (!mp) return 0;
    int count = libvlc_video_get_track_count(mp);
    // A negative count is turned into 0 before the cast, because casting -1 to unsigned would give
    // a huge count.
    return count < 0 ? 0u : static_cast<unsigned>(count);
}

int video::get_track() const {
    libvlc_media_player_t* mp = _player->get_mp();
    if (!mp) return -1;
    // The current id is read first and then looked up in the description list, so the caller gets
    // a position rather than a libVLC id.
    return current_track_position(mp, libvlc_video_get_track_description,
                                  libvlc_video_get_track(mp));
}

void video::set_track(int position) {
    if (libvlc_media_player_t* mp = _player->get_mp())
        select_track_position(mp, libvlc_video_get_track_description, position,
                              libvlc_video_set_track);
}

// audio

bool audio::is_muted() const {
    libvlc_media_player_t* mp = _player->get_mp();
    return mp && libvlc_audio_get_mute(mp) != 0;
}

void audio::toggle_mute() {
    libvlc_media_player_t* mp = _player->get_mp();
    if (!mp) return;
    libvlc_audio_toggle_mute(mp);
    // Listeners hear mute_changed after any call that reaches libVLC; with no media player nothing
    // is sent.
    notify(mute_changed);
}

void audio::set_mute(bool mute) {
    libvlc_media_player_t* mp = _player->get_mp();
    if (!mp) return;
    libvlc_audio_set_mute(mp, mute ? 1 : 0);
    notify(mute_changed);
}

unsigned audio::get_volume() const {
    libvlc_media_player_t* mp = _player->get_mp();
    if (!mp) return 0;
    int volume = libvlc_audio_get_volume(mp);
    return volume < 0 ? 0u : static_cast<unsigned>(volume);
}

void audio::set_volume(unsigned volume) {
    libvlc_media_player_t* mp = _player->get_mp();
    if (!mp) return;
    libvlc_audio_set_volume(mp, static_cast<int>(volume));
    // Sent after every set that reaches libVLC, even when the value did not change.
    notify(volume_changed);
}

unsigned audio::track_count() const {
    libvlc_media_player_t* mp = _player->get_mp();
    if (!mp) return 0;
    int count = libvlc_audio_get_track_count(mp);
    return count < 0 ? 0u : static_cast<unsigned>(count);
}

int audio::get_track() const {
    libvlc_media_player_t* mp = _player->get_mp();
    if (!mp) return -1;
    return current_track_position(mp, libvlc_audio_get_track_description,
                                  libvlc_audio_get_track(mp));
}

void audio::set_track(int position) {
    if (libvlc_media_player_t* mp = _player->get_mp())
        select_track_position(mp, libvlc_audio_get_track_description, position,
                              libvlc_audio_set_track);
}

int audio::get_channel() const {
    libvlc_media_player_t* mp = _player->get_mp();
    // -1 when no media player is held.
    return mp ? libvlc_audio_get_channel(mp) : -1;
}

void audio::set_channel(int channel) {
    if (libvlc_media_player_t* mp = _player->get_mp()) libvlc_audio_set_channel(mp, channel);
}

int64_t audio::get_delay() const {
    libvlc_media_player_t* mp = _player->get_mp();
    // libVLC keeps the delay in microseconds: 1500 µs reads as 1 ms, because integer division
    // drops the rest.
    return mp ? libvlc_audio_get_delay(mp) / 1000 : 0;
}

void audio::set_delay(int64_t ms) {
    // 250 ms goes to libVLC as 250000 µs.
    if (libvlc_media_player_t* mp = _player->get_mp()) libvlc_audio_set_delay(mp, ms * 1000);
}

void audio::notify(audio_event_e event) {
    // The event is captured by value, so every registered listener receives the same event.
    notify_callbacks([event](audio_events_callback* listener) { listener->on_audio_event(event); });
}

// subtitles

int subtitles::track_count() const {
    libvlc_media_player_t* mp = _player->get_mp();
    // The count is passed on signed, exactly as libVLC gives it.
    return mp ? libvlc_video_get_spu_count(mp) : 0;
}

int subtitles::get_track() const {
    libvlc_media_player_t* mp = _player->get_mp();
    if (!mp) return -1;
    return current_track_position(mp, libvlc_video_get_spu_description, libvlc_video_get_spu(mp));
}

void subtitles::set_track(int position) {
    if (libvlc_media_player_t* mp = _player->get_mp())
        select_track_position(mp, libvlc_video_get_spu_description, position, libvlc_video_set_spu);
}

int64_t subtitles::get_delay() const {
    libvlc_media_player_t* mp = _player->get_mp();
    return mp ? libvlc_video_get_spu_delay(mp) / 1000 : 0;
}

void subtitles::set_delay(int64_t ms) {
    if (libvlc_media_player_t* mp = _player->get_mp()) libvlc_video_set_spu_delay(mp, ms * 1000);
}

bool subtitles::load_file(const std::string& path) {
    libvlc_media_player_t* mp = _player->get_mp();
    if (!mp) return false;
    KOVRA_VLC_ALLOW_DEPRECATED_BEGIN
    return libvlc_video_set_subtitle_file(mp, path.c_str()) != 0;
    KOVRA_VLC_ALLOW_DEPRECATED_END
}

}  // namespace vlc
