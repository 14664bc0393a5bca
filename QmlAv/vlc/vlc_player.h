// The playlist player: its own list of media, driven one media at a time
// through the core's libVLC media player. It moves through the list only on
// request; the playback objects call next() when an item ends.
#ifndef KOVRA_VLC_PLAYER_H
#define KOVRA_VLC_PLAYER_H

#include <deque>
#include <string>

#include "vlc_player_core.h"

namespace vlc {

struct playlist_item {
    vlc::media media;
    bool disabled = false;  // skipped by next() and prev()
    std::string setting;    // free text kept for the playback objects
};

// The playlist has no lock: every operation runs on the GUI thread.
class player : public playlist_player_core {
public:
    player() = default;
    ~player();

    void close() override;
    void play() override;

    playback_mode_e playback_mode() const override { return _mode; }
    void set_playback_mode(playback_mode_e mode) override { _mode = mode; }
    int add_item(const media& m) override;
    unsigned item_count() const override { return static_cast<unsigned>(_playlist.size()); }
    bool remove_item(unsigned index) override;
    void clear() override;
    media item_media(unsigned index) const override;
    int index_of(const media& m) const override;
    void set_item_disabled(unsigned index, bool disabled) override;
    bool item_disabled(unsigned index) const override;
    void set_item_setting(unsigned index, const std::string& setting) override;
    const std::string& item_setting(unsigned index) const override;
    void move_item(unsigned index, int count) override;
    int current_index() const override { return _current_idx; }
    void set_current_index(unsigned index) override;
    bool play_index(unsigned index) override;
    void next() override;
    void prev() override;

private:
    int find_enabled(int from, bool forward) const;
    void start_item(int index);
    bool expand_subitems();
    static void get_media_subitems(const media& m, std::deque<playlist_item>* out);

    playback_mode_e _mode = mode_single;
    std::deque<playlist_item> _playlist;
    int _current_idx = -1;  // -1 or an index of _playlist
    // Set when the current item was removed while not playing and the item
    // after it took its index: that item has not played yet, so next() must
    // start it instead of the one after it.
    bool _current_not_started = false;
};

}  // namespace vlc

#endif  // KOVRA_VLC_PLAYER_H
