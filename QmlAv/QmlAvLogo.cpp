/*
 * Exposes libVLC's logo options as QML properties through option and setOption. Each call looks up
 * the media player, and while there is none a read gives 0 and a write is skipped. Position
 * converts between libVLC's number and a name through QmlAvOverlayPosition, and the file path is
 * sent UTF-8 encoded.
 */
#include "QmlAvLogo.h"

#include <QByteArray>

#include "QmlAvOverlayPosition.h"

QmlAvLogo::QmlAvLogo(vlc::playlist_player_core& player) : QObject(nullptr), m_player(player) {}

int QmlAvLogo::option(unsigned option) const {
    libvlc_media_player_t* mp = m_player.basic_player().get_mp();
    // Without a media player every numeric read is 0, which cannot be told apart from a real 0.
    return mp ? libvlc_video_get_logo_int(mp, option) : 0;
}

void QmlAvLogo::setOption(unsigned option, int value) {
    if (libvlc_media_player_t* mp = m_player.basic_player().get_mp())
        libvlc_video_set_logo_int(mp, option, value);
}

void QmlAvLogo::enable() { setOption(libvlc_logo_enable, 1); }

void QmlAvLogo::disable() { setOption(libvlc_logo_enable, 0); }

void QmlAvLogo::file(const QString& file) {
    libvlc_media_player_t* mp = m_player.basic_player().get_mp();
    if (!mp) return;
    // The byte array holds the encoded path for the whole libVLC call.
    const QByteArray utf8 = file.toUtf8();
    libvlc_video_set_logo_string(mp, libvlc_logo_file, utf8.constData());
}

QString QmlAvLogo::position() const {
    // Without a media player there is no number, and so no name.
    if (!m_player.basic_player().get_mp()) return QString();
    return QmlAvOverlayPosition::name(option(libvlc_logo_position));
}

void QmlAvLogo::setPosition(const QString& position) {
    // The position number is computed even without a media player; setOption then drops it.
    setOption(libvlc_logo_position, QmlAvOverlayPosition::number(position));
}

uint QmlAvLogo::opacity() const { return static_cast<uint>(option(libvlc_logo_opacity)); }
void QmlAvLogo::setOpacity(uint opacity) {
    setOption(libvlc_logo_opacity, static_cast<int>(opacity));
}

uint QmlAvLogo::delay() const { return static_cast<uint>(option(libvlc_logo_delay)); }
void QmlAvLogo::setDelay(uint delay) { setOption(libvlc_logo_delay, static_cast<int>(delay)); }

int QmlAvLogo::repeat() const { return option(libvlc_logo_repeat); }
void QmlAvLogo::setRepeat(int repeat) { setOption(libvlc_logo_repeat, repeat); }

uint QmlAvLogo::x() const { return static_cast<uint>(option(libvlc_logo_x)); }
void QmlAvLogo::setX(uint x) { setOption(libvlc_logo_x, static_cast<int>(x)); }

uint QmlAvLogo::y() const { return static_cast<uint>(option(libvlc_logo_y)); }
void QmlAvLogo::setY(uint y) { setOption(libvlc_logo_y, static_cast<int>(y)); }
