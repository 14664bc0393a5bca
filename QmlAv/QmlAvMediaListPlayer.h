// The player over libVLC's media-list player (QML AvMediaListPlayer),
// opened on the shared libVLC instance.
#ifndef KOVRA_QMLAVMEDIALISTPLAYER_H
#define KOVRA_QMLAVMEDIALISTPLAYER_H

#include <vlc/vlc.h>

#include "QmlAvMediaListPlayerProxy.h"

class QmlAvMediaListPlayer : public QmlAvMediaListPlayerProxy {
    Q_OBJECT

public:
    // Without a libVLC instance the player logs the failure and stays
    // closed for its whole life.
    explicit QmlAvMediaListPlayer(QObject* parent = nullptr);
    ~QmlAvMediaListPlayer() override;

private:
    libvlc_instance_t* m_libvlc = nullptr;  // one counted use of the shared instance, or null
};

#endif  // KOVRA_QMLAVMEDIALISTPLAYER_H
