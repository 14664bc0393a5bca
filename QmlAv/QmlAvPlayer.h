// The player that the scene creates (QML AvPlayer): the player proxy over a
// playlist player of the wrapper, opened on the shared libVLC instance.
#ifndef KOVRA_QMLAVPLAYER_H
#define KOVRA_QMLAVPLAYER_H

#include <vlc/vlc.h>

#include "QmlAvPlayerProxy.h"

class QmlAvPlayer : public QmlAvPlayerProxy {
    Q_OBJECT

public:
    // Without a libVLC instance the player logs the failure and stays
    // closed for its whole life: it plays nothing and reads empty values.
    explicit QmlAvPlayer(QObject* parent = nullptr);
    ~QmlAvPlayer() override;

private:
    libvlc_instance_t* m_libvlc = nullptr;  // one counted use of the shared instance, or null
};

#endif  // KOVRA_QMLAVPLAYER_H
