#include "QmlAvPlayer.h"

#include <memory>

#include "vlc_player.h"

QmlAvPlayer::QmlAvPlayer(QObject* parent)
    : QmlAvPlayerProxy(std::make_shared<vlc::player>(), parent) {
    // Events are registered for in classBegin, which the QML engine calls
    // next.
    m_libvlc = openOnSharedInstance();
}

QmlAvPlayer::~QmlAvPlayer() {
    closeAndRelease(m_libvlc);
    m_libvlc = nullptr;
}
