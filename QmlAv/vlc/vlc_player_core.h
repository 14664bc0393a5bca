// The wrapper of one libVLC media player: the media-player handle, its control
// groups, and the fan-out of libVLC's media-player events to listeners.
// Also the playlist interface that the two player kinds implement.
#ifndef KOVRA_VLC_PLAYER_CORE_H
#define KOVRA_VLC_PLAYER_CORE_H

#include <vlc/vlc.h>

#include <string>

#include "callbacks_holder.h"
#include "vlc_callbacks.h"
#include "vlc_media.h"
#include "vlc_media_player.h"
#include "vlc_player_controls.h"

namespace vlc {

// libVLC's media-player events 256..273 that reach the listeners; the
// snapshot event (272) is left out.
constexpr unsigned media_player_event_mask = 0x2ffff;

// Controls and registration run on the GUI thread; libVLC's event threads
// only enter event_proxy. Events are attached exactly while a media player
// exists and at least one listener is registered.
class player_core : public callbacks_holder<media_player_events_callback> {
public:
    player_core();
    player_core(const player_core&) = delete;
    player_core& operator=(const player_core&) = delete;

    void add_callback(media_player_events_callback* callback) override;
    void remove_callback(media_player_events_callback* callback) override;
    // A null instance is refused and leaves an open player as it is. Opening
    // an open player first detaches its events and releases what it holds.
    virtual bool open(libvlc_instance_t* instance);
    // Expects every listener to have been removed.
    virtual void close();
    virtual void play() = 0;
    virtual void attach_events(bool attach);

    bool is_open() const { return _player.get_mp() != nullptr; }
    using callbacks_holder<media_player_events_callback>::has_callbacks;

    void pause() { _player.pause(); }
    void toggle_pause() { _player.toggle_pause(); }
    void stop() { _player.stop(); }

    // Passes one libVLC event to every listener, in registration order.
    void event(const libvlc_event_t* event);
    static void event_proxy(const libvlc_event_t* event, void* core);

    media_player& basic_player() { return _player; }
    const media_player& basic_player() const { return _player; }
    vlc::playback& playback() { return _playback; }
    vlc::video& video() { return _video; }
    vlc::audio& audio() { return _audio; }
    vlc::subtitles& subtitles() { return _subtitles; }

protected:
    // Not virtual: a player is always destroyed as its most derived class.
    ~player_core();

    // Detaches the events and releases the media player, without looking at
    // the listeners.
    void release_media_player();

    libvlc_instance_t* _libvlc_instance = nullptr;  // not owned; null while closed

private:
    // Set while the media-player events are attached, so that a detach is
    // never made twice (libVLC aborts on detaching an unknown listener).
    bool _events_attached = false;

    media_player _player;
    vlc::playback _playback;
    vlc::video _video;
    vlc::audio _audio;
    vlc::subtitles _subtitles;
};

enum playback_mode_e {
    mode_single = 0,
    mode_normal = 1,
    mode_loop = 2,
};

// The playlist interface through which the playback objects use a player.
// Index arguments are unsigned: a negative index converted by a caller lands
// outside the list.
class playlist_player_core : public player_core {
public:
    virtual playback_mode_e playback_mode() const = 0;
    virtual void set_playback_mode(playback_mode_e mode) = 0;
    // The index of the new item, or -1.
    virtual int add_item(const media& m) = 0;
    virtual unsigned item_count() const = 0;
    virtual bool remove_item(unsigned index) = 0;
    virtual void clear() = 0;
    virtual media item_media(unsigned index) const = 0;
    virtual int index_of(const media& m) const = 0;
    virtual void set_item_disabled(unsigned index, bool disabled) = 0;
    virtual bool item_disabled(unsigned index) const = 0;
    virtual void set_item_setting(unsigned index, const std::string& setting) = 0;
    virtual const std::string& item_setting(unsigned index) const = 0;
    virtual void move_item(unsigned index, int count) = 0;
    virtual int current_index() const = 0;
    virtual void set_current_index(unsigned index) = 0;
    virtual bool play_index(unsigned index) = 0;
    virtual void next() = 0;
    virtual void prev() = 0;

    // Makes a media on the player's instance and appends it; -1 when closed
    // or when libVLC made no media.
    int add_media(const char* address, unsigned untrusted_count,
                  const char* const* untrusted_options, unsigned trusted_count,
                  const char* const* trusted_options, bool is_path);

    // The largest number of items a playlist holds.
    static constexpr unsigned max_items = 32767;

protected:
    ~playlist_player_core() = default;
};

}  // namespace vlc

#endif  // KOVRA_VLC_PLAYER_CORE_H
