// The description of whatever media the player's media player holds at the
// moment of each access.
#ifndef KOVRA_QMLAVCURRENTMEDIA_H
#define KOVRA_QMLAVCURRENTMEDIA_H

#include "QmlAvMedia.h"

class QmlAvCurrentMedia : public QmlAvMedia {
    Q_OBJECT

public:
    explicit QmlAvCurrentMedia(QmlAvPlayerHolder* player);

    vlc::media getMedia() const override;
};

#endif  // KOVRA_QMLAVCURRENTMEDIA_H
