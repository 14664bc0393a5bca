// The description of one fixed media: a playlist item's, made anew for each
// access to the playlist's items. It keeps a reference on the media, and
// describes nothing once its player object is gone.
#ifndef KOVRA_QMLAVMEDIAMEDIA_H
#define KOVRA_QMLAVMEDIAMEDIA_H

#include "QmlAvMedia.h"

class QmlAvMediaMedia : public QmlAvMedia {
    Q_OBJECT

public:
    QmlAvMediaMedia(QmlAvPlayerHolder* player, const vlc::media& media);

    vlc::media getMedia() const override;

private:
    vlc::media m_media;  // one reference, released with this object
};

#endif  // KOVRA_QMLAVMEDIAMEDIA_H
