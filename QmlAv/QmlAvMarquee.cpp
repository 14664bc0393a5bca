/*
 * Exposes libVLC's marquee options as QML properties. Numeric options go through option and
 * setOption, which look up the media player on each call and read 0 or skip the write while there
 * is none. The text is sent UTF-8 encoded and read back through vlc::take_libvlc_string, and
 * position maps through QmlAvOverlayPosition.
 */
#include "QmlAvMarquee.h"

#include <QByteArray>

#include "QmlAvOverlayPosition.h"
#include "vlc_string.h"

QmlAvMarquee::QmlAvMarquee(vlc::playlist_player_core& player)
    : QObject(nullptr), m_player(player) {}

int QmlAvMarquee::option(unsigned option) const {
    libvlc_media_player_t* mp = m_player.basic_player().get_mp();
    // Without a media player every numeric read is 0, which cannot be told apart from a real 0.
    return mp ? libvlc_video_get_marquee_int(mp, option) : 0;
}

void QmlAvMarquee::setOption(unsigned option, int value) {
    if (libvlc_media_player_t* mp = m_player.basic_player().get_mp())
        libvlc_video_set_marquee_int(mp, option, value);
}

void QmlAvMarquee::enable() { setOption(libvlc_marquee_Enable, 1); }

void QmlAvMarquee::disable() { setOption(libvlc_marquee_Enable, 0); }

QString QmlAvMarquee::text() const {
    libvlc_media_player_t* mp = m_player.basic_player().get_mp();
    if (!mp) return QString();
    // The libVLC string goes through vlc::take_libvlc_string, and fromStdString decodes the
    // resulting std::string as UTF-8.
    return QString::fromStdString(
        vlc::take_libvlc_string(libvlc_video_get_marquee_string(mp, libvlc_marquee_Text)));
}

void QmlAvMarquee::setText(const QString& text) {
    libvlc_media_player_t* mp = m_player.basic_player().get_mp();
    if (!mp) return;
    // The byte array holds the encoded text for the whole libVLC call.
    const QByteArray utf8 = text.toUtf8();
    libvlc_video_set_marquee_string(mp, libvlc_marquee_Text, utf8.constData());
}

// The packed colour integer passes through unchanged, so reading it back as uint keeps every bit
// that setColor wrote.
uint QmlAvMarquee::color() const { return static_cast<uint>(option(libvlc_marquee_Color)); }
void QmlAvMarquee::setColor(uint color) {
    setOption(libvlc_marquee_Color, static_cast<int>(color));
}

uint QmlAvMarquee::opacity() const { return static_cast<uint>(option(libvlc_marquee_Opacity)); }
void QmlAvMarquee::setOpacity(uint opacity) {
    setOption(libvlc_marquee_Opacity, static_cast<int>(opacity));
}

QString QmlAvMarquee::position() const {
    // Without a media player there is no number, and so no name.
    if (!m_player.basic_player().get_mp()) return QString();
    return QmlAvOverlayPosition::name(option(libvlc_marquee_Position));
}

void QmlAvMarquee::setPosition(const QString& position) {
    setOption(libvlc_marquee_Position, QmlAvOverlayPosition::number(position));
}

// Refresh, size, timeout, x and y follow the same pattern: an int option read back as uint, or 0
// without a media player.
uint QmlAvMarquee::refresh() const { return static_cast<uint>(option(libvlc_marquee_Refresh)); }
void QmlAvMarquee::setRefresh(uint refresh) {
    setOption(libvlc_marquee_Refresh, static_cast<int>(refresh));
}

uint QmlAvMarquee::size() const { return static_cast<uint>(option(libvlc_marquee_Size)); }
void QmlAvMarquee::setSize(uint size) { setOption(libvlc_marquee_Size, static_cast<int>(size)); }

uint QmlAvMarquee::timeout() const { return static_cast<uint>(option(libvlc_marquee_Timeout)); }
void QmlAvMarquee::setTimeout(uint timeout) {
    setOption(libvlc_marquee_Timeout, static_cast<int>(timeout));
}

uint QmlAvMarquee::x() const { return static_cast<uint>(option(libvlc_marquee_X)); }
void QmlAvMarquee::setX(uint x) { setOption(libvlc_marquee_X, static_cast<int>(x)); }

uint QmlAvMarquee::y() const { return static_cast<uint>(option(libvlc_marquee_Y)); }
void QmlAvMarquee::setY(uint y) { setOption(libvlc_marquee_Y, static_cast<int>(y)); }
