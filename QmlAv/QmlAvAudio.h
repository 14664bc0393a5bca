// The audio controls of a player for QML: tracks, mute, volume, channel mode
// and delay. Every read and write goes to libVLC at once; mute and volume
// writes made through the wrapper come back as change signals.
#ifndef KOVRA_QMLAVAUDIO_H
#define KOVRA_QMLAVAUDIO_H

#include <QObject>
#include <QString>

#include "vlc_callbacks.h"
#include "vlc_player_core.h"

class QmlAvAudio : public QObject, public vlc::audio_events_callback {
    Q_OBJECT
    Q_PROPERTY(uint count READ count)
    Q_PROPERTY(int track READ track WRITE setTrack)
    Q_PROPERTY(bool mute READ mute WRITE setMute NOTIFY muteChanged)
    Q_PROPERTY(uint volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(Output channel READ channel WRITE setChannel)
    Q_PROPERTY(int delay READ delay WRITE setDelay)

public:
    // libVLC's audio channel modes. The fixed type lets -1 (no media player)
    // pass through.
    enum Output : int {
        Stereo = 1,
        ReverseStereo = 2,
        Left = 3,
        Right = 4,
        Dolby = 5,
    };
    Q_ENUM(Output)

    // Registers for the player's mute and volume notifications until destroyed.
    explicit QmlAvAudio(vlc::player_core& player);
    ~QmlAvAudio() override;

    // Includes libVLC's "Disable" entry, as libVLC counts it.
    uint count() const;
    // Position in libVLC's track description list; -1 when none.
    int track() const;
    // Negative positions are ignored.
    void setTrack(int position);
    bool mute() const;
    void setMute(bool mute);
    uint volume() const;
    void setVolume(uint volume);
    Output channel() const;
    void setChannel(Output channel);
    // Milliseconds.
    int delay() const;
    void setDelay(int milliseconds);

    Q_INVOKABLE void toggleMute();
    // The name of entry idx of libVLC's track description list.
    Q_INVOKABLE QString description(uint idx) const;

signals:
    void muteChanged();
    void volumeChanged();

private:
    // Runs on the thread that wrote, inside the wrapper's notification; a
    // handler may write again (the listener list admits nesting).
    void on_audio_event(vlc::audio_event_e event) override;

    vlc::player_core& m_player;
};

#endif  // KOVRA_QMLAVAUDIO_H
