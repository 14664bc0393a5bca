// The owner of one video output, and what surfaces name as their source.
// The player object derives from it, so every player is a video source.
#ifndef KOVRA_QMLAVVIDEOSOURCE_H
#define KOVRA_QMLAVVIDEOSOURCE_H

#include <QObject>
#include <QQmlParserStatus>
#include <memory>

#include "vlc_player_core.h"

class QmlAvVideoOutput;
class QmlAvVideoSurface;

class QmlAvVideoSource : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)

public:
    QmlAvVideoSource(std::shared_ptr<vlc::playlist_player_core> player, QObject* parent);
    ~QmlAvVideoSource() override;

    // The QML engine begins building the object: the output is installed on
    // the player's media player before anything can play.
    void classBegin() override;
    void componentComplete() override;

    virtual void attachSurface(QmlAvVideoSurface* surface);
    virtual void detachSurface(QmlAvVideoSurface* surface);

private:
    std::unique_ptr<QmlAvVideoOutput> m_videoOutput;
};

#endif  // KOVRA_QMLAVVIDEOSOURCE_H
