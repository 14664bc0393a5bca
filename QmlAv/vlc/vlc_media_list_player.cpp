#include "vlc_media_list_player.h"

#include <cstdint>

namespace vlc {
namespace {

constexpr libvlc_event_type_t first_list_event = libvlc_MediaListItemAdded;      // 512
constexpr libvlc_event_type_t last_list_event = libvlc_MediaListWillDeleteItem;  // 515

// Holds libVLC's list lock for one scope.
class list_lock {
public:
    explicit list_lock(libvlc_media_list_t* list) : _list(list) { libvlc_media_list_lock(_list); }
    ~list_lock() { libvlc_media_list_unlock(_list); }
    list_lock(const list_lock&) = delete;
    list_lock& operator=(const list_lock&) = delete;

private:
    libvlc_media_list_t* _list;
};

}  // namespace

media_list_player::~media_list_player() { media_list_player::close(); }

bool media_list_player::open(libvlc_instance_t* instance) {
    if (!instance) return false;
    attach_events(false);
    release_list();
    if (!player_core::open(instance)) return false;

    _media_list = libvlc_media_list_new(instance);
    if (_media_list) _media_list_player = libvlc_media_list_player_new(instance);
    if (!_media_list_player) {
        // Not close(): listeners registered before the open may stay.
        attach_events(false);
        release_list();
        release_media_player();
        return false;
    }
    libvlc_media_list_player_set_media_list(_media_list_player, _media_list);
    libvlc_media_list_player_set_media_player(_media_list_player, basic_player().get_mp());
    libvlc_media_list_player_set_playback_mode(
        _media_list_player,
        _mode == mode_loop ? libvlc_playback_mode_loop : libvlc_playback_mode_default);
    // Listeners registered before the open get the list events as well.
    if (has_callbacks()) attach_list_events(true);
    return true;
}

void media_list_player::close() {
    attach_list_events(false);
    release_list();
    player_core::close();
}

void media_list_player::release_list() {
    if (_media_list_player) libvlc_media_list_player_release(_media_list_player);
    _media_list_player = nullptr;
    if (_media_list) libvlc_media_list_release(_media_list);
    _media_list = nullptr;
}

void media_list_player::play() {
    if (_media_list_player) libvlc_media_list_player_play(_media_list_player);
}

void media_list_player::attach_events(bool attach) {
    player_core::attach_events(attach);
    attach_list_events(attach);
}

void media_list_player::attach_list_events(bool attach) {
    if (attach == _list_events_attached || !is_open() || !_media_list) return;
    libvlc_event_manager_t* manager = libvlc_media_list_event_manager(_media_list);
    if (!manager) return;
    for (libvlc_event_type_t type = first_list_event; type <= last_list_event; ++type) {
        if (attach)
            libvlc_event_attach(manager, type, &player_core::event_proxy,
                                static_cast<player_core*>(this));
        else
            libvlc_event_detach(manager, type, &player_core::event_proxy,
                                static_cast<player_core*>(this));
    }
    _list_events_attached = attach;
}

void media_list_player::set_playback_mode(playback_mode_e mode) {
    if (mode == mode_single) return;
    _mode = mode;
    if (_media_list_player) {
        libvlc_media_list_player_set_playback_mode(
            _media_list_player,
            mode == mode_loop ? libvlc_playback_mode_loop : libvlc_playback_mode_default);
    }
}

int media_list_player::add_item(const media& m) {
    if (!_media_list || item_count() >= max_items || !m.get_md()) return -1;
    list_lock lock(_media_list);
    if (libvlc_media_list_add_media(_media_list, m.get_md()) != 0) return -1;
    return libvlc_media_list_index_of_item(_media_list, m.get_md());
}

unsigned media_list_player::item_count() const {
    if (!_media_list) return 0;
    list_lock lock(_media_list);
    const int count = libvlc_media_list_count(_media_list);
    return count < 0 ? 0u : static_cast<unsigned>(count);
}

bool media_list_player::remove_item(unsigned index) {
    if (!_media_list || index > static_cast<unsigned>(INT32_MAX)) return false;
    list_lock lock(_media_list);
    return libvlc_media_list_remove_index(_media_list, static_cast<int>(index)) == 0;
}

void media_list_player::clear() {
    if (!_media_list) return;
    list_lock lock(_media_list);
    for (int i = libvlc_media_list_count(_media_list) - 1; i >= 0; --i)
        libvlc_media_list_remove_index(_media_list, i);
}

media media_list_player::item_media(unsigned index) const {
    if (!_media_list || index > static_cast<unsigned>(INT32_MAX)) return media();
    list_lock lock(_media_list);
    return media(libvlc_media_list_item_at_index(_media_list, static_cast<int>(index)), false);
}

int media_list_player::index_of(const media& m) const {
    if (!_media_list || !m.get_md()) return -1;
    list_lock lock(_media_list);
    return libvlc_media_list_index_of_item(_media_list, m.get_md());
}

const std::string& media_list_player::item_setting(unsigned) const {
    static const std::string empty;
    return empty;
}

int media_list_player::current_index() const {
    libvlc_media_player_t* mp = basic_player().get_mp();
    if (!mp || !_media_list) return -1;
    // Taking the reference over releases it when the handle goes.
    const media current(libvlc_media_player_get_media(mp), false);
    if (!current.get_md()) return -1;
    list_lock lock(_media_list);
    return libvlc_media_list_index_of_item(_media_list, current.get_md());
}

bool media_list_player::play_index(unsigned index) {
    if (!_media_list_player || index >= item_count()) return false;
    libvlc_media_list_player_play_item_at_index(_media_list_player, static_cast<int>(index));
    return true;
}

void media_list_player::next() {
    if (_media_list_player) libvlc_media_list_player_next(_media_list_player);
}

void media_list_player::prev() {
    if (_media_list_player) libvlc_media_list_player_previous(_media_list_player);
}

}  // namespace vlc
