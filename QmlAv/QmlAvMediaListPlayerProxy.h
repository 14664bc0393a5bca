// The player proxy over libVLC's own media list and media-list player: the
// proxy's interface plus the signals of libVLC's media-list events.
#ifndef KOVRA_QMLAVMEDIALISTPLAYERPROXY_H
#define KOVRA_QMLAVMEDIALISTPLAYERPROXY_H

#include <memory>

#include "QmlAvPlayerProxy.h"

class QmlAvMediaListPlayerProxy : public QmlAvPlayerProxy {
    Q_OBJECT

public:
    QmlAvMediaListPlayerProxy(std::shared_ptr<vlc::playlist_player_core> player, QObject* parent);
    ~QmlAvMediaListPlayerProxy() override;

signals:
    void mediaListItemAdded(int index);
    void mediaListWillAddItem(int index);
    void mediaListItemDeleted(int index);
    void mediaListWillDeleteItem(int index);
    // Declared for libVLC's media-list player events, which the wrapper does
    // not attach.
    void mediaListPlayerPlayed();
    void mediaListPlayerNextItemSet();
    void mediaListPlayerStopped();

protected:
    void handleLibvlcEvent(const LibvlcEvent& e) override;
};

#endif  // KOVRA_QMLAVMEDIALISTPLAYERPROXY_H
