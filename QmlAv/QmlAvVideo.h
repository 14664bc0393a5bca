// The video controls of a player for QML: picture size, video tracks, aspect
// ratio, crop, teletext, the adjust filter's values, and the marquee, logo
// and deinterlace objects. Every read and write goes to libVLC at once.
#ifndef KOVRA_QMLAVVIDEO_H
#define KOVRA_QMLAVVIDEO_H

#include <QObject>
#include <QString>

#include "QmlAvDeinterlace.h"
#include "QmlAvLogo.h"
#include "QmlAvMarquee.h"
#include "vlc_player_core.h"

class QmlAvVideo : public QObject {
    Q_OBJECT
    Q_PROPERTY(uint width READ width)
    Q_PROPERTY(uint height READ height)
    Q_PROPERTY(uint count READ count)
    Q_PROPERTY(int track READ track WRITE setTrack)
    Q_PROPERTY(QString aspectRatio READ aspectRatio WRITE setAspectRatio)
    Q_PROPERTY(QString crop READ crop WRITE setCrop)
    Q_PROPERTY(float contrast READ contrast WRITE setContrast)
    Q_PROPERTY(float brightness READ brightness WRITE setBrightness)
    Q_PROPERTY(int hue READ hue WRITE setHue)
    Q_PROPERTY(float saturation READ saturation WRITE setSaturation)
    Q_PROPERTY(float gamma READ gamma WRITE setGamma)
    Q_PROPERTY(int teletext READ teletext WRITE setTeletext)
    Q_PROPERTY(QmlAvMarquee* marquee READ marquee CONSTANT)
    Q_PROPERTY(QmlAvLogo* logo READ logo CONSTANT)
    Q_PROPERTY(QmlAvDeinterlace* deinterlace READ deinterlace CONSTANT)

public:
    explicit QmlAvVideo(vlc::playlist_player_core& player);

    // From the video output when there is one, otherwise from the media's
    // track information. May parse the media first, on this thread.
    uint width() const;
    uint height() const;
    // Includes libVLC's "Disable" entry, as libVLC counts it.
    uint count() const;
    // Position in libVLC's track description list; -1 when none.
    int track() const;
    // Negative positions are ignored.
    void setTrack(int position);
    QString aspectRatio() const;
    void setAspectRatio(const QString& ratio);
    QString crop() const;
    void setCrop(const QString& geometry);
    float contrast() const;
    void setContrast(float contrast);
    float brightness() const;
    void setBrightness(float brightness);
    // Degrees. libVLC keeps the hue as a float; it is rounded here.
    int hue() const;
    void setHue(int hue);
    float saturation() const;
    void setSaturation(float saturation);
    float gamma() const;
    void setGamma(float gamma);
    int teletext() const;
    void setTeletext(int page);

    // Owned by this object; QML does not take them over.
    QmlAvMarquee* marquee() { return &m_marquee; }
    QmlAvLogo* logo() { return &m_logo; }
    QmlAvDeinterlace* deinterlace() { return &m_deinterlace; }

    Q_INVOKABLE void toggleTeletext();

private:
    struct PictureSize {
        unsigned width = 0;
        unsigned height = 0;
    };
    PictureSize pictureSize() const;
    libvlc_media_player_t* mediaPlayer() const { return m_player.basic_player().get_mp(); }

    vlc::playlist_player_core& m_player;
    QmlAvMarquee m_marquee;
    QmlAvLogo m_logo;
    QmlAvDeinterlace m_deinterlace;
};

#endif  // KOVRA_QMLAVVIDEO_H
