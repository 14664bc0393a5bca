/*
 * Supplies the base class with the media player's current media, or an empty handle once the
 * player object is gone.
 */
#include "QmlAvCurrentMedia.h"

QmlAvCurrentMedia::QmlAvCurrentMedia(QmlAvPlayerHolder* player) : QmlAvMedia(player) {}

vlc::media QmlAvCurrentMedia::getMedia() const {
    vlc::playlist_player_core* player = playlistPlayer();
    if (!player) return vlc::media();
    return player->basic_player().current_media();
}
