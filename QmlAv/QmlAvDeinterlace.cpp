/*
 * Passes a deinterlace mode name, Latin-1 encoded, to the player's media player, or switches
 * deinterlacing off; both calls do nothing while there is no media player.
 */
#include "QmlAvDeinterlace.h"

#include <QByteArray>

QmlAvDeinterlace::QmlAvDeinterlace(vlc::player_core& player) : QObject(nullptr), m_player(player) {}

void QmlAvDeinterlace::enable(const QString& mode) {
    libvlc_media_player_t* mp = m_player.basic_player().get_mp();
    if (!mp) return;
    // The byte array holds the encoded name for the whole libVLC call.
    const QByteArray latin1 = mode.toLatin1();
    libvlc_video_set_deinterlace(mp, latin1.constData());
}

void QmlAvDeinterlace::disable() {
    // The empty mode is libVLC's "off".
    if (libvlc_media_player_t* mp = m_player.basic_player().get_mp())
        libvlc_video_set_deinterlace(mp, "");
}
