/*
 * Gives QML a view of a libVLC media. The player object is watched through a QPointer while the
 * holder is kept as a raw pointer, and playlistPlayer reaches the playlist player only while both
 * are set. Each meta property asks the subclass's getMedia afresh. The setting and disabled
 * accessors first look up the media's playlist index and do nothing when it is -1.
 */
#include "QmlAvMedia.h"

QmlAvMedia::QmlAvMedia(QmlAvPlayerHolder* player)
    : QObject(nullptr),
      m_playerProxy(player ? player->playerObject() : nullptr),
      m_holder(player) {}

vlc::playlist_player_core* QmlAvMedia::playlistPlayer() const {
    if (m_playerProxy.isNull() || !m_holder) return nullptr;
    return &m_holder->player();
}

QString QmlAvMedia::metaText(libvlc_meta_t meta) const {
    return QString::fromStdString(getMedia().meta(meta));
}

QString QmlAvMedia::mrl() const { return QString::fromStdString(getMedia().mrl()); }

void QmlAvMedia::setTitle(const QString& title) {
    getMedia().set_meta(libvlc_meta_Title, title.toStdString());
    emit titleChanged();
}

int QmlAvMedia::playlistIndex() const {
    vlc::playlist_player_core* player = playlistPlayer();
    if (!player) return -1;
    const vlc::media media = getMedia();
    // An empty handle is in no playlist; libVLC's list must not be asked.
    if (!media.get_md()) return -1;
    return player->index_of(media);
}

QString QmlAvMedia::setting() const {
    const int index = playlistIndex();
    if (index < 0) return QString();
    // playlistPlayer is not null here, because playlistIndex returns an index only after checking
    // it.
    return QString::fromStdString(playlistPlayer()->item_setting(static_cast<unsigned>(index)));
}

void QmlAvMedia::setSetting(const QString& setting) {
    const int index = playlistIndex();
    if (index < 0) return;
    playlistPlayer()->set_item_setting(static_cast<unsigned>(index), setting.toStdString());
}

bool QmlAvMedia::disabled() const {
    const int index = playlistIndex();
    // The short-circuit keeps playlistPlayer from being used when the index is -1.
    return index >= 0 && playlistPlayer()->item_disabled(static_cast<unsigned>(index));
}

void QmlAvMedia::setDisabled(bool disabled) {
    const int index = playlistIndex();
    if (index < 0) return;
    playlistPlayer()->set_item_disabled(static_cast<unsigned>(index), disabled);
}
