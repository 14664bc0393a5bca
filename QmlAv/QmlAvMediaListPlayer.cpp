#include "QmlAvMediaListPlayer.h"

#include <memory>

#include "vlc_media_list_player.h"

QmlAvMediaListPlayer::QmlAvMediaListPlayer(QObject* parent)
    : QmlAvMediaListPlayerProxy(std::make_shared<vlc::media_list_player>(), parent) {
    // The proxy set the mode Normal while the player was closed; the list
    // player keeps it and applies it when opened.
    m_libvlc = openOnSharedInstance();
}

QmlAvMediaListPlayer::~QmlAvMediaListPlayer() {
    closeAndRelease(m_libvlc);
    m_libvlc = nullptr;
}
