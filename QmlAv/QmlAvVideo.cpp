/*
 * Gives QML the video settings of a player, each reaching libVLC through the basic player's media
 * player handle. When there is no handle, each getter returns 0 or an empty text and each setter
 * does nothing. Marquee, logo and deinterlace are built on the same player. The picture size tries
 * the video output first and falls back to the parsed media's track list.
 */
#include "QmlAvVideo.h"

#include <QByteArray>

#include "QmlAvNumbers.h"
#include "vlc_deprecated.h"
#include "vlc_string.h"

namespace {

// Turns a string that libVLC returned into a QString through take_libvlc_string; the aspect ratio
// and crop getters use it.
QString takeLibvlcText(char* text) { return QString::fromStdString(vlc::take_libvlc_string(text)); }

}  // namespace

// The three helper objects are built in declaration order, all on the same player as this object.
QmlAvVideo::QmlAvVideo(vlc::playlist_player_core& player)
    : QObject(nullptr),
      m_player(player),
      m_marquee(player),
      m_logo(player),
      m_deinterlace(player) {}

QmlAvVideo::PictureSize QmlAvVideo::pictureSize() const {
    PictureSize size;
    libvlc_media_player_t* mp = mediaPlayer();
    // With no media player, the size stays 0 by 0.
    if (!mp) return size;
    vlc::media media = m_player.basic_player().current_media();
    // Without a media descriptor there is nothing to parse, so only the video output can answer.
    if (!media.get_md()) {
        libvlc_video_get_size(mp, 0, &size.width, &size.height);
        return size;
    }
    if (!media.is_parsed()) media.parse();
    libvlc_video_get_size(mp, 0, &size.width, &size.height);
    // Both sides must be known; a half-known size such as 1920 by 0 falls through to the track
    // list.
    if (size.width != 0 && size.height != 0) return size;

    // No video output yet: the parsed track information knows the size.
    libvlc_media_track_info_t* tracks = nullptr;
    KOVRA_VLC_ALLOW_DEPRECATED_BEGIN
    const int count = libvlc_media_get_tracks_info(media.get_md(), &tracks);
    KOVRA_VLC_ALLOW_DEPRECATED_END
    for (int i = 0; tracks && i < count; ++i) {
        const libvlc_media_track_info_t& track = tracks[i];
        if (track.i_type == libvlc_track_video && track.u.video.i_width != 0 &&
            track.u.video.i_height != 0) {
            size.width = track.u.video.i_width;
            size.height = track.u.video.i_height;
            // The first video track with both sides nonzero wins; later video tracks are not
            // looked at.
            break;
        }
    }
    // Runs whether or not a track matched, so the list is released on both paths.
    libvlc_free(tracks);
    return size;
}

// width and height each call pictureSize on their own, so reading both queries libVLC twice.
uint QmlAvVideo::width() const { return pictureSize().width; }

uint QmlAvVideo::height() const { return pictureSize().height; }

uint QmlAvVideo::count() const { return m_player.video().track_count(); }

int QmlAvVideo::track() const { return m_player.video().get_track(); }

void QmlAvVideo::setTrack(int position) {
    if (position < 0) return;
    m_player.video().set_track(position);
}

QString QmlAvVideo::aspectRatio() const {
    libvlc_media_player_t* mp = mediaPlayer();
    return mp ? takeLibvlcText(libvlc_video_get_aspect_ratio(mp)) : QString();
}

void QmlAvVideo::setAspectRatio(const QString& ratio) {
    libvlc_media_player_t* mp = mediaPlayer();
    if (!mp) return;
    // Characters outside Latin-1 become '?' in the converted text.
    const QByteArray latin1 = ratio.toLatin1();
    libvlc_video_set_aspect_ratio(mp, latin1.constData());
}

QString QmlAvVideo::crop() const {
    libvlc_media_player_t* mp = mediaPlayer();
    return mp ? takeLibvlcText(libvlc_video_get_crop_geometry(mp)) : QString();
}

void QmlAvVideo::setCrop(const QString& geometry) {
    libvlc_media_player_t* mp = mediaPlayer();
    if (!mp) return;
    const QByteArray latin1 = geometry.toLatin1();
    libvlc_video_set_crop_geometry(mp, latin1.constData());
}

float QmlAvVideo::contrast() const {
    return m_player.video().get_adjust_float(libvlc_adjust_Contrast, 1.0f);
}
void QmlAvVideo::setContrast(float contrast) {
    m_player.video().set_adjust_float(libvlc_adjust_Contrast, contrast);
}

float QmlAvVideo::brightness() const {
    return m_player.video().get_adjust_float(libvlc_adjust_Brightness, 1.0f);
}
void QmlAvVideo::setBrightness(float brightness) {
    m_player.video().set_adjust_float(libvlc_adjust_Brightness, brightness);
}

// libVLC 3 holds the hue as a float and refuses integer writes to it, so the
// integer property goes through the float calls.
int QmlAvVideo::hue() const {
    return QmlAvNumbers::roundToInt(m_player.video().get_adjust_float(libvlc_adjust_Hue, 0.0f));
}
void QmlAvVideo::setHue(int hue) {
    // Whole degrees go to libVLC as floats, so every integer hue is written exactly.
    m_player.video().set_adjust_float(libvlc_adjust_Hue, static_cast<float>(hue));
}

float QmlAvVideo::saturation() const {
    return m_player.video().get_adjust_float(libvlc_adjust_Saturation, 1.0f);
}
void QmlAvVideo::setSaturation(float saturation) {
    m_player.video().set_adjust_float(libvlc_adjust_Saturation, saturation);
}

float QmlAvVideo::gamma() const {
    return m_player.video().get_adjust_float(libvlc_adjust_Gamma, 1.0f);
}
void QmlAvVideo::setGamma(float gamma) {
    m_player.video().set_adjust_float(libvlc_adjust_Gamma, gamma);
}

int QmlAvVideo::teletext() const {
    libvlc_media_player_t* mp = mediaPlayer();
    // With no media player, the page reads as 0.
    return mp ? libvlc_video_get_teletext(mp) : 0;
}

void QmlAvVideo::setTeletext(int page) {
    if (libvlc_media_player_t* mp = mediaPlayer()) libvlc_video_set_teletext(mp, page);
}

void QmlAvVideo::toggleTeletext() {
    libvlc_media_player_t* mp = mediaPlayer();
    if (!mp) return;
    KOVRA_VLC_ALLOW_DEPRECATED_BEGIN
    libvlc_toggle_teletext(mp);
    KOVRA_VLC_ALLOW_DEPRECATED_END
}
