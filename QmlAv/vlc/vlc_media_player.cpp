#include "vlc_media_player.h"

namespace vlc {

media_player::~media_player() {
    if (_mp) libvlc_media_player_release(_mp);
}

bool media_player::open(libvlc_instance_t* instance) {
    if (!instance) return false;
    if (_mp) libvlc_media_player_release(_mp);
    _instance = instance;
    _mp = libvlc_media_player_new(instance);
    return _mp != nullptr;
}

void media_player::close() {
    if (_mp) libvlc_media_player_release(_mp);
    _mp = nullptr;
    _instance = nullptr;
}

libvlc_state_t media_player::get_state() const {
    return _mp ? libvlc_media_player_get_state(_mp) : libvlc_NothingSpecial;
}

void media_player::play() {
    if (_mp) libvlc_media_player_play(_mp);
}

void media_player::pause() {
    if (_mp) libvlc_media_player_set_pause(_mp, 1);
}

void media_player::toggle_pause() {
    if (_mp) libvlc_media_player_pause(_mp);
}

void media_player::stop() {
    if (_mp) libvlc_media_player_stop(_mp);
}

void media_player::set_media(const media& m) {
    if (_mp) libvlc_media_player_set_media(_mp, m.get_md());
}

media media_player::current_media() const {
    if (!_mp) return media();
    return media(libvlc_media_player_get_media(_mp), false);
}

}  // namespace vlc
