#include "QmlAvVideoSource.h"

#include <utility>

#include "QmlAvVideoOutput.h"

QmlAvVideoSource::QmlAvVideoSource(std::shared_ptr<vlc::playlist_player_core> player,
                                   QObject* parent)
    : QObject(parent), m_videoOutput(new QmlAvVideoOutput(std::move(player))) {}

QmlAvVideoSource::~QmlAvVideoSource() = default;

void QmlAvVideoSource::classBegin() {
    // Without a libVLC instance the player is closed; then no frame ever
    // comes, which is all there is to report.
    m_videoOutput->init();
}

void QmlAvVideoSource::componentComplete() {}

void QmlAvVideoSource::attachSurface(QmlAvVideoSurface* surface) {
    m_videoOutput->attachSurface(surface);
}

void QmlAvVideoSource::detachSurface(QmlAvVideoSurface* surface) {
    m_videoOutput->detachSurface(surface);
}
