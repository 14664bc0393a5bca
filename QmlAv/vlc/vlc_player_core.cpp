/*
 * Owns one media_player and the four control groups aimed at it, and relays libVLC's media-player
 * events to registered listeners. Events stay attached only while a media player exists and a
 * listener is registered. For that reason add_callback, remove_callback, open and
 * release_media_player each re-check attachment.
 */
#include "vlc_player_core.h"

namespace vlc {

// Each control group keeps only the address of _player, so it acts on whatever handle the player
// holds after later opens and closes.
player_core::player_core()
    : _playback(&_player), _video(&_player), _audio(&_player), _subtitles(&_player) {}

player_core::~player_core() { player_core::close(); }

void player_core::add_callback(media_player_events_callback* callback) {
    // Attach outside the list's mutex: libVLC holds its own event lock while
    // it dispatches into that mutex.
    if (!has_callbacks()) attach_events(true);
    callbacks_holder::add_callback(callback);
}

void player_core::remove_callback(media_player_events_callback* callback) {
    callbacks_holder::remove_callback(callback);
    // The last listener leaving detaches the events.
    if (!has_callbacks()) attach_events(false);
}

bool player_core::open(libvlc_instance_t* instance) {
    // Storing a null instance while the old media player stays would let the
    // next media creation run on no instance.
    if (!instance) return false;
    release_media_player();
    _libvlc_instance = instance;
    if (!_player.open(instance)) return false;
    // A new media player starts with no events attached, so listeners registered earlier need them
    // attached again.
    if (has_callbacks()) attach_events(true);
    return true;
}

void player_core::close() {
    if (has_callbacks()) {
        attach_events(false);
        KOVRA_ASSERT(!has_callbacks());
        clear_callbacks();
    }
    release_media_player();
}

void player_core::release_media_player() {
    attach_events(false);
    _player.close();
    _libvlc_instance = nullptr;
}

void player_core::attach_events(bool attach) {
    libvlc_media_player_t* mp = _player.get_mp();
    // A repeated attach, or a repeated detach, returns here, so libVLC never sees a second detach.
    if (!mp || attach == _events_attached) return;
    libvlc_event_manager_t* manager = libvlc_media_player_event_manager(mp);
    if (!manager) return;
    // With mask 0x2ffff, bits 0..15 and 17 are set, so types 256..271 and 273 are handled and 272
    // is skipped.
    for (unsigned i = 0; i <= 17; ++i) {
        if (!(media_player_event_mask & (1u << i))) continue;
        const libvlc_event_type_t type = static_cast<libvlc_event_type_t>(256 + i);
        if (attach)
            libvlc_event_attach(manager, type, &player_core::event_proxy, this);
        else
            libvlc_event_detach(manager, type, &player_core::event_proxy, this);
    }
    _events_attached = attach;
}

void player_core::event(const libvlc_event_t* event) {
    notify_callbacks(
        [event](media_player_events_callback* listener) { listener->on_player_event(event); });
}

void player_core::event_proxy(const libvlc_event_t* event, void* core) {
    if (core) static_cast<player_core*>(core)->event(event);
}

int playlist_player_core::add_media(const char* address, unsigned untrusted_count,
                                    const char* const* untrusted_options, unsigned trusted_count,
                                    const char* const* trusted_options, bool is_path) {
    // Closed means no media player and possibly a null instance, so the call is refused before any
    // media is created.
    if (!is_open()) return -1;
    media m = create_media(_libvlc_instance, address, untrusted_count, untrusted_options,
                           trusted_count, trusted_options, is_path);
    return add_item(m);
}

}  // namespace vlc
