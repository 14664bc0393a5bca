#include "vlc_player.h"

#include <algorithm>
#include <utility>

namespace vlc {
namespace {

const std::string& empty_setting() {
    static const std::string empty;
    return empty;
}

}  // namespace

player::~player() {
    // Items go first (releasing their media), then the core closes.
    _playlist.clear();
}

void player::close() {
    player_core::close();
    clear();
}

void player::play() {
    if (_playlist.empty()) {
        basic_player().play();
        return;
    }
    const int last = static_cast<int>(_playlist.size()) - 1;
    start_item(std::min(std::max(_current_idx, 0), last));
}

int player::add_item(const media& m) {
    if (!is_open() || _playlist.size() >= max_items || !m.get_md()) return -1;
    const int index = static_cast<int>(_playlist.size());
    _playlist.push_back(playlist_item{m, false, std::string()});
    return index;
}

bool player::remove_item(unsigned index) {
    const int n = static_cast<int>(_playlist.size());
    if (index >= _playlist.size()) return false;
    const int removed = static_cast<int>(index);
    const int old = _current_idx;
    const bool removed_current = old >= 0 && removed == old;
    if (old >= 0) {
        if (removed < old || (removed_current && old == n - 1)) --_current_idx;
    }
    _playlist.erase(_playlist.begin() + removed);
    // clang-format off
    KOVRA_ASSERT(_current_idx < 0 || unsigned( _current_idx ) < _playlist.size());
    // clang-format on
    if (!removed_current) return true;
    if (basic_player().get_state() == libvlc_Playing) {
        start_item(find_enabled(old, true));
    } else if (old < n - 1) {
        _current_not_started = true;
    }
    return true;
}

void player::clear() {
    _playlist.clear();
    _current_idx = -1;
    _current_not_started = false;
}

media player::item_media(unsigned index) const {
    if (index >= _playlist.size()) return media();
    return _playlist[index].media;
}

int player::index_of(const media& m) const {
    for (std::size_t i = 0; i < _playlist.size(); ++i) {
        if (_playlist[i].media == m) return static_cast<int>(i);
    }
    return -1;
}

void player::set_item_disabled(unsigned index, bool disabled) {
    if (index < _playlist.size()) _playlist[index].disabled = disabled;
}

bool player::item_disabled(unsigned index) const {
    return index < _playlist.size() && _playlist[index].disabled;
}

void player::set_item_setting(unsigned index, const std::string& setting) {
    if (index < _playlist.size()) _playlist[index].setting = setting;
}

const std::string& player::item_setting(unsigned index) const {
    return index < _playlist.size() ? _playlist[index].setting : empty_setting();
}

void player::move_item(unsigned index, int count) {
    const long n = static_cast<long>(_playlist.size());
    if (index >= _playlist.size() || count == 0) return;
    const long from = static_cast<long>(index);
    const long target = from + count;
    if (target < 0 || target >= n) return;

    playlist_item item = std::move(_playlist[index]);
    _playlist.erase(_playlist.begin() + from);
    _playlist.insert(_playlist.begin() + target, std::move(item));

    if (_current_idx < 0) return;
    const long current = _current_idx;
    if (current == from)
        _current_idx = static_cast<int>(target);
    else if (count > 0 && from < current && current <= target)
        --_current_idx;
    else if (count < 0 && target <= current && current < from)
        ++_current_idx;
}

void player::set_current_index(unsigned index) {
    if (index >= _playlist.size()) return;
    _current_idx = static_cast<int>(index);
    _current_not_started = false;
    basic_player().set_media(_playlist[index].media);
}

bool player::play_index(unsigned index) {
    if (index >= _playlist.size()) return false;
    start_item(static_cast<int>(index));
    return true;
}

void player::next() {
    const bool expanded = expand_subitems();
    if (_playlist.empty()) return;
    const bool start_at_current = expanded || _current_not_started;
    start_item(find_enabled(start_at_current ? _current_idx : _current_idx + 1, true));
}

void player::prev() {
    if (_playlist.empty()) return;
    start_item(find_enabled(_current_idx - 1, false));
}

int player::find_enabled(int from, bool forward) const {
    const int n = static_cast<int>(_playlist.size());
    if (n == 0) return -1;
    const bool loop = _mode == mode_loop;
    if (forward) {
        const int start = std::min(std::max(from, 0), n);
        for (int i = start; i < n; ++i) {
            if (!_playlist[i].disabled) return i;
        }
        if (loop && start > 0) {
            for (int i = 0; i < start; ++i) {
                if (!_playlist[i].disabled) return i;
            }
        }
        return -1;
    }
    const int start = std::min(from, n - 1);
    for (int i = start; i >= 0; --i) {
        if (!_playlist[i].disabled) return i;
    }
    if (loop && start < n - 1) {
        for (int i = n - 1; i > start; --i) {
            if (!_playlist[i].disabled) return i;
        }
    }
    return -1;
}

void player::start_item(int index) {
    if (index < 0 || index >= static_cast<int>(_playlist.size())) return;
    media_player& mp = basic_player();
    const media current = mp.current_media();
    if (current != _playlist[index].media) {
        set_current_index(static_cast<unsigned>(index));
    } else if (mp.get_state() == libvlc_Ended) {
        // Setting the ended media again rewinds it to the start.
        set_current_index(static_cast<unsigned>(index));
    }
    mp.play();
}

bool player::expand_subitems() {
    media source;
    std::string setting;
    if (_current_idx >= 0) {
        source = _playlist[_current_idx].media;
        setting = _playlist[_current_idx].setting;
    } else {
        source = basic_player().current_media();
    }

    std::deque<playlist_item> subitems;
    get_media_subitems(source, &subitems);
    const std::size_t room = max_items - std::min<std::size_t>(_playlist.size(), max_items);
    if (subitems.size() > room) subitems.resize(room);
    if (subitems.empty()) return false;
    if (!setting.empty()) {
        for (playlist_item& item : subitems) item.setting = setting;
    }

    if (_current_idx >= 0) {
        auto at = _playlist.erase(_playlist.begin() + _current_idx);
        _playlist.insert(at, std::make_move_iterator(subitems.begin()),
                         std::make_move_iterator(subitems.end()));
    } else {
        _playlist.insert(_playlist.begin(), std::make_move_iterator(subitems.begin()),
                         std::make_move_iterator(subitems.end()));
        _current_idx = 0;
    }
    _current_not_started = false;
    return true;
}

void player::get_media_subitems(const media& m, std::deque<playlist_item>* out) {
    KOVRA_ASSERT(out);
    if (!m.get_md()) return;
    libvlc_media_list_t* list = libvlc_media_subitems(m.get_md());
    if (!list) return;
    libvlc_media_list_lock(list);
    const int count = std::min(libvlc_media_list_count(list), static_cast<int>(max_items));
    for (int i = 0; i < count; ++i) {
        // item_at_index hands us a reference of our own.
        if (libvlc_media_t* md = libvlc_media_list_item_at_index(list, i))
            out->push_back(playlist_item{media(md, false), false, std::string()});
    }
    libvlc_media_list_unlock(list);
    libvlc_media_list_release(list);
}

}  // namespace vlc
