/*
 * Returns the kept media while playlistPlayer() gives one, else an empty media.
 */
#include "QmlAvMediaMedia.h"

QmlAvMediaMedia::QmlAvMediaMedia(QmlAvPlayerHolder* player, const vlc::media& media)
    : QmlAvMedia(player), m_media(media) {}

vlc::media QmlAvMediaMedia::getMedia() const {
    if (!playlistPlayer()) return vlc::media();
    return m_media;
}
