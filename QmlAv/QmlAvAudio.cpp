/*
 * Exposes one player's audio settings to QML by forwarding every property read and write to the
 * player's audio wrapper, keeping no state besides the player reference. Registration with the
 * wrapper lasts from construction to destruction, and during that time on_audio_event turns the
 * wrapper's mute and volume events into the QML notify signals. description asks the media player
 * directly for libVLC's track list, walks it by hand and releases it before returning.
 */
#include "QmlAvAudio.h"

#include "kovra_assert.h"

QmlAvAudio::QmlAvAudio(vlc::player_core& player) : QObject(nullptr), m_player(player) {
    m_player.audio().add_callback(this);
}

QmlAvAudio::~QmlAvAudio() { m_player.audio().remove_callback(this); }

uint QmlAvAudio::count() const { return m_player.audio().track_count(); }

int QmlAvAudio::track() const { return m_player.audio().get_track(); }

void QmlAvAudio::setTrack(int position) {
    if (position < 0) return;
    m_player.audio().set_track(position);
}

bool QmlAvAudio::mute() const { return m_player.audio().is_muted(); }

void QmlAvAudio::setMute(bool mute) { m_player.audio().set_mute(mute); }

uint QmlAvAudio::volume() const { return m_player.audio().get_volume(); }

void QmlAvAudio::setVolume(uint volume) { m_player.audio().set_volume(volume); }

QmlAvAudio::Output QmlAvAudio::channel() const {
    return static_cast<Output>(m_player.audio().get_channel());
}

void QmlAvAudio::setChannel(Output channel) {
    m_player.audio().set_channel(static_cast<int>(channel));
}

int QmlAvAudio::delay() const { return static_cast<int>(m_player.audio().get_delay()); }

void QmlAvAudio::setDelay(int milliseconds) { m_player.audio().set_delay(milliseconds); }

void QmlAvAudio::toggleMute() { m_player.audio().toggle_mute(); }

QString QmlAvAudio::description(uint idx) const {
    libvlc_media_player_t* mp = m_player.basic_player().get_mp();
    if (!mp) return QString();
    libvlc_track_description_t* list = libvlc_audio_get_track_description(mp);
    if (!list) return QString();
    // The count comes from libVLC, like the list; neither is assumed.
    const uint tracks = count();
    QString name;
    // Example: with three tracks, idx 2 moves the pointer twice, to the third entry; idx 3, or any
    // idx when the count is 0, leaves name empty. The loop also stops if the list ends before the
    // count says.
    if (tracks != 0 && idx < tracks) {
        const libvlc_track_description_t* entry = list;
        for (uint i = 0; entry && i < idx; ++i) entry = entry->p_next;
        if (entry && entry->psz_name) name = QString::fromUtf8(entry->psz_name);
    }
    // The list is released on every path that obtained it, including when no name was found.
    libvlc_track_description_list_release(list);
    return name;
}

void QmlAvAudio::on_audio_event(vlc::audio_event_e event) {
    switch (event) {
        case vlc::mute_changed:
            emit muteChanged();
            return;
        case vlc::volume_changed:
            emit volumeChanged();
            return;
    }
    // Reached only for an event the switch does not handle, because each handled case returns
    // first.
    KOVRA_ASSERT(false);
}
