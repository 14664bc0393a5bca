// The playlist interface over libVLC's own media list and media-list player.
// What libVLC's list has no counterpart for (disabled flags, settings, moving,
// choosing an item without playing it, the single mode) does nothing.
#ifndef KOVRA_VLC_MEDIA_LIST_PLAYER_H
#define KOVRA_VLC_MEDIA_LIST_PLAYER_H

#include <vlc/vlc.h>

#include <string>

#include "vlc_player_core.h"

namespace vlc {

// Operations run on the GUI thread; every access to the list is made under
// libVLC's list lock, since libVLC's list player works on it from its threads.
class media_list_player : public playlist_player_core {
public:
    media_list_player() = default;
    ~media_list_player();

    // Opening an open player first detaches its events and releases its list
    // player, list and media player.
    bool open(libvlc_instance_t* instance) override;
    void close() override;
    void play() override;
    // Also the media-list events 512..515, while a list exists.
    void attach_events(bool attach) override;

    playback_mode_e playback_mode() const override { return _mode; }
    void set_playback_mode(playback_mode_e mode) override;
    int add_item(const media& m) override;
    unsigned item_count() const override;
    bool remove_item(unsigned index) override;
    void clear() override;
    media item_media(unsigned index) const override;
    int index_of(const media& m) const override;
    void set_item_disabled(unsigned, bool) override {}
    bool item_disabled(unsigned) const override { return false; }
    void set_item_setting(unsigned, const std::string&) override {}
    const std::string& item_setting(unsigned index) const override;
    void move_item(unsigned, int) override {}
    int current_index() const override;
    void set_current_index(unsigned) override {}
    // True when the index is inside the list and the call was made: libVLC
    // 3.0 answers -1 to the first call although playback starts.
    bool play_index(unsigned index) override;
    void next() override;
    void prev() override;

private:
    void attach_list_events(bool attach);
    void release_list();

    libvlc_media_list_t* _media_list = nullptr;                // one owned reference, or null
    libvlc_media_list_player_t* _media_list_player = nullptr;  // one owned reference, or null
    playback_mode_e _mode = mode_normal;
    bool _list_events_attached = false;
};

}  // namespace vlc

#endif  // KOVRA_VLC_MEDIA_LIST_PLAYER_H
