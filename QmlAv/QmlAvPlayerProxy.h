// The player object that QML works with: it owns a playlist player of the
// wrapper and the sub-objects over it, carries libVLC's events from libVLC's
// threads onto the GUI thread as Qt signals, and moves to the next playlist
// item when the current one ends or fails. It keeps no playback state of
// its own: every value is read from libVLC when asked.
#ifndef KOVRA_QMLAVPLAYERPROXY_H
#define KOVRA_QMLAVPLAYERPROXY_H

#include <vlc/vlc.h>

#include <QEvent>
#include <QString>
#include <QTimer>
#include <memory>

#include "QmlAvAudio.h"
#include "QmlAvCurrentMedia.h"
#include "QmlAvInput.h"
#include "QmlAvPlayerHolder.h"
#include "QmlAvPlaylist.h"
#include "QmlAvSubtitle.h"
#include "QmlAvVideo.h"
#include "QmlAvVideoSource.h"
#include "vlc_callbacks.h"
#include "vlc_player_core.h"

class QmlAvPlayerProxy : public QmlAvVideoSource,
                         public vlc::media_player_events_callback,
                         public QmlAvPlayerHolder {
    Q_OBJECT
    Q_PROPERTY(QString vlcVersion READ vlcVersion)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(double length READ length NOTIFY mediaPlayerLengthChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString mrl READ mrl WRITE setMrl)
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY mediaPlayerPositionChanged)
    Q_PROPERTY(double time READ time WRITE setTime NOTIFY mediaPlayerTimeChanged)
    Q_PROPERTY(uint volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(QmlAvInput* input READ input CONSTANT)
    Q_PROPERTY(QmlAvVideo* video READ video CONSTANT)
    Q_PROPERTY(QmlAvAudio* audio READ audio CONSTANT)
    Q_PROPERTY(QmlAvSubtitle* subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QmlAvPlaylist* playlist READ playlist CONSTANT)
    Q_PROPERTY(QmlAvMedia* mediaDescription READ mediaDescription CONSTANT)

public:
    // libVLC's libvlc_state_t, same numbers, so a reported state converts
    // by value.
    enum State {
        NothingSpecial = 0,
        Opening = 1,
        Buffering = 2,
        Playing = 3,
        Paused = 4,
        Stopped = 5,
        Ended = 6,
        Error = 7,
    };
    Q_ENUM(State)

    // One libVLC event, copied whole on libVLC's thread: the record is
    // libVLC's and dies with the callback. The pointers in it are never
    // dereferenced.
    class LibvlcEvent : public QEvent {
    public:
        static constexpr QEvent::Type kType = QEvent::User;

        explicit LibvlcEvent(const libvlc_event_t& event) : QEvent(kType), m_event(event) {}
        const libvlc_event_t& libvlcEvent() const { return m_event; }

    private:
        libvlc_event_t m_event;
    };

    // The QML types make the wrapper player; it is never null.
    QmlAvPlayerProxy(std::shared_ptr<vlc::playlist_player_core> player, QObject* parent);
    ~QmlAvPlayerProxy() override;

    // QmlAvPlayerHolder: what the playlist and the media descriptions use.
    QObject* playerObject() override { return this; }
    vlc::playlist_player_core& player() override;

    // Registers for libVLC's events, then installs the video output.
    void classBegin() override;
    void componentComplete() override;

    // libVLC's event thread: copies the event and posts it, nothing else.
    void on_player_event(const libvlc_event_t* event) override;

    // GUI thread: turns posted libVLC events into signals.
    bool event(QEvent* e) override;

    QString vlcVersion() const;
    bool playing() const;
    // Milliseconds.
    double length() const;
    State state() const;
    // libVLC's MRL of the media player's current media, not the text last
    // written.
    QString mrl() const;
    // Plays exactly this address, replacing the playlist.
    void setMrl(const QString& mrl);
    // 0 to 1. NaN and values beyond the float range are ignored.
    double position() const;
    void setPosition(double position);
    // Milliseconds, truncated toward zero. NaN and values beyond a 64-bit
    // integer are ignored.
    double time() const;
    void setTime(double milliseconds);
    // Percent; 100 is the unchanged level.
    uint volume() const;
    void setVolume(uint volume);

    QmlAvInput* input() { return &m_input; }
    QmlAvVideo* video() { return &m_video; }
    QmlAvAudio* audio() { return &m_audio; }
    QmlAvSubtitle* subtitle() { return &m_subtitle; }
    QmlAvPlaylist* playlist() { return &m_playlist; }
    QmlAvMedia* mediaDescription() { return &m_currentMediaDesc; }

signals:
    void playingChanged();
    void stateChanged(QmlAvPlayerProxy::State state);
    void mediaPlayerMediaChanged();
    void mediaPlayerNothingSpecial();
    void mediaPlayerOpening();
    void mediaPlayerBuffering(float percents);
    void mediaPlayerPlaying();
    void mediaPlayerPaused();
    void mediaPlayerForward();
    void mediaPlayerBackward();
    void mediaPlayerEncounteredError();
    void mediaPlayerEndReached();
    void mediaPlayerStopped();
    void mediaPlayerTitleChanged();
    void mediaPlayerTimeChanged(double time);
    void mediaPlayerPositionChanged(float position);
    void mediaPlayerSeekableChanged(bool seekable);
    void mediaPlayerPausableChanged(bool pausable);
    void mediaPlayerLengthChanged(double length);
    void volumeChanged();

private slots:
    // Next playlist item, unless the playlist plays a single item.
    void currentItemEndReached();

public:
    // Replaces the playlist by this one address and plays it.
    Q_INVOKABLE void play(const QString& mrl);
    // Starts the current item (the first when there is none).
    Q_INVOKABLE void play();
    // Pauses; a paused player stays paused.
    Q_INVOKABLE void pause();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void mute();
    Q_INVOKABLE void unMute();
    Q_INVOKABLE void toggleMute();

protected:
    // The event's signals. The media-list player sees every event first.
    virtual void handleLibvlcEvent(const LibvlcEvent& e);

    // For the QML types: opens the wrapper player on the shared libVLC
    // instance and returns the instance, or logs the start-up failure and
    // returns null, leaving the player closed.
    libvlc_instance_t* openOnSharedInstance();
    // For the QML types' destructors: stops the events before the media
    // player goes, closes the player, then gives back the instance.
    void closeAndRelease(libvlc_instance_t* instance);
    // libVLC's media-list player moves on by itself at the end of an item;
    // advancing again would skip one.
    void keepPlaylistAtEnd();

private:
    // The wrapper player; the getters read libVLC through it.
    vlc::playlist_player_core& core() const;

    std::shared_ptr<vlc::playlist_player_core> m_player;
    QmlAvAudio m_audio;
    QmlAvInput m_input;
    QmlAvPlaylist m_playlist;
    QmlAvSubtitle m_subtitle;
    QmlAvVideo m_video;
    QmlAvCurrentMedia m_currentMediaDesc;
    // Skips an item that failed after a second, unless it ended or another
    // media came first. A child named "errorTimer", so tests can watch it.
    QTimer m_errorTimer;
};

#endif  // KOVRA_QMLAVPLAYERPROXY_H
