/*
 * Wraps a playlist player for QML. libVLC's events arrive on libVLC's thread in on_player_event,
 * are copied into a LibvlcEvent and posted. On the GUI thread, event() passes them to
 * handleLibvlcEvent, which emits the signals. Getters read libVLC on each call through core(), and
 * setters check QML numbers before passing them on. The end or failure of the current item moves
 * the playlist on. Subclasses open the player in their constructor and release it with
 * closeAndRelease; events flow only once classBegin has added the callback.
 */
#include "QmlAvPlayerProxy.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMessageLogger>
#include <cstdint>
#include <utility>

#include "QmlAvConfig.h"
#include "QmlAvNumbers.h"
#include "kovra_assert.h"

// Base classes are built before members, so the base receives player before it is moved into
// m_player. The sub-objects then take *m_player, which works because m_player is declared first.
QmlAvPlayerProxy::QmlAvPlayerProxy(std::shared_ptr<vlc::playlist_player_core> player,
                                   QObject* parent)
    : QmlAvVideoSource(player, parent),
      m_player(std::move(player)),
      m_audio(*m_player),
      m_input(*m_player),
      m_playlist(this),
      m_subtitle(*m_player),
      m_video(*m_player),
      m_currentMediaDesc(this) {
    // As a child it can be found by its name. As a member it is destroyed before the QObject base
    // and takes itself out of the children list first.
    m_errorTimer.setParent(this);
    m_errorTimer.setObjectName(QStringLiteral("errorTimer"));
    // One second after an error the item counts as ended, unless an end or a media change stops
    // the timer first.
    m_errorTimer.setInterval(1000);
    m_errorTimer.setSingleShot(true);

    // The named signal's handlers run before stateChanged: on an end the
    // next item has already been handed to libVLC when the state is told.
    connect(this, &QmlAvPlayerProxy::mediaPlayerEncounteredError, &m_errorTimer,
            QOverload<>::of(&QTimer::start));
    // A timeout goes to the same slot as an end, so a failed item is moved past like a finished
    // one.
    connect(&m_errorTimer, &QTimer::timeout, this, &QmlAvPlayerProxy::currentItemEndReached);
    connect(this, &QmlAvPlayerProxy::mediaPlayerEndReached, &m_errorTimer, &QTimer::stop);
    // keepPlaylistAtEnd removes exactly this connection for the media-list player.
    connect(this, &QmlAvPlayerProxy::mediaPlayerEndReached, this,
            &QmlAvPlayerProxy::currentItemEndReached);
    // A new media cancels a pending skip, so an earlier item's error never moves past the item
    // that replaced it. The subtitle state is reset with it.
    connect(this, &QmlAvPlayerProxy::mediaPlayerMediaChanged, &m_errorTimer, &QTimer::stop);
    connect(this, &QmlAvPlayerProxy::mediaPlayerMediaChanged, &m_subtitle, &QmlAvSubtitle::reset);
    connect(&m_audio, &QmlAvAudio::volumeChanged, this, &QmlAvPlayerProxy::volumeChanged);
}

QmlAvPlayerProxy::~QmlAvPlayerProxy() {
    // The QML types have unregistered already; this covers a proxy whose
    // subclass did not. Once it returns no libVLC thread is in
    // on_player_event, and events still queued go with the object.
    if (m_player) m_player->remove_callback(this);
}

void QmlAvPlayerProxy::classBegin() {
    // Each classBegin adds this object once; the destructor and closeAndRelease remove it.
    player().add_callback(this);
    QmlAvVideoSource::classBegin();
}

void QmlAvPlayerProxy::componentComplete() {}

void QmlAvPlayerProxy::on_player_event(const libvlc_event_t* event) {
    // libVLC's thread, inside the wrapper's listener lock: copy and post
    // only. Nothing of this object is touched here, and libVLC is not
    // called back.
    QCoreApplication::postEvent(this, new LibvlcEvent(*event), Qt::NormalEventPriority);
}

bool QmlAvPlayerProxy::event(QEvent* e) {
    if (e->type() == LibvlcEvent::kType) {
        // Someone else's event of the same type number is not ours to read.
        if (auto* libvlcEvent = dynamic_cast<LibvlcEvent*>(e)) {
            handleLibvlcEvent(*libvlcEvent);
            // Handled here, so the base class never sees libVLC events.
            return true;
        }
    }
    return QmlAvVideoSource::event(e);
}

void QmlAvPlayerProxy::handleLibvlcEvent(const LibvlcEvent& e) {
    const libvlc_event_t& event = e.libvlcEvent();
    switch (event.type) {
        // The playlist's currentItemChanged goes out too, so QML bindings on the current item read
        // it again.
        case libvlc_MediaPlayerMediaChanged:
            emit mediaPlayerMediaChanged();
            emit m_playlist.currentItemChanged();
            break;
        case libvlc_MediaPlayerNothingSpecial:
            emit mediaPlayerNothingSpecial();
            emit stateChanged(NothingSpecial);
            break;
        case libvlc_MediaPlayerOpening:
            emit mediaPlayerOpening();
            emit stateChanged(Opening);
            break;
        case libvlc_MediaPlayerBuffering:
            emit mediaPlayerBuffering(event.u.media_player_buffering.new_cache);
            emit stateChanged(Buffering);
            break;
        case libvlc_MediaPlayerPlaying:
            emit mediaPlayerPlaying();
            emit stateChanged(Playing);
            emit playingChanged();
            break;
        case libvlc_MediaPlayerPaused:
            emit mediaPlayerPaused();
            emit stateChanged(Paused);
            emit playingChanged();
            break;
        case libvlc_MediaPlayerStopped:
            emit mediaPlayerStopped();
            emit stateChanged(Stopped);
            emit playingChanged();
            break;
        case libvlc_MediaPlayerForward:
            emit mediaPlayerForward();
            break;
        case libvlc_MediaPlayerBackward:
            emit mediaPlayerBackward();
            break;
        case libvlc_MediaPlayerEndReached:
            emit mediaPlayerEndReached();
            emit stateChanged(Ended);
            emit playingChanged();
            break;
        case libvlc_MediaPlayerEncounteredError:
            emit mediaPlayerEncounteredError();
            emit stateChanged(Error);
            emit playingChanged();
            break;
        case libvlc_MediaPlayerTimeChanged:
            emit mediaPlayerTimeChanged(
                static_cast<double>(event.u.media_player_time_changed.new_time));
            break;
        case libvlc_MediaPlayerPositionChanged:
            emit mediaPlayerPositionChanged(event.u.media_player_position_changed.new_position);
            break;
        case libvlc_MediaPlayerSeekableChanged:
            // libVLC reports an int; any non-zero value becomes true.
            emit mediaPlayerSeekableChanged(event.u.media_player_seekable_changed.new_seekable !=
                                            0);
            break;
        case libvlc_MediaPlayerPausableChanged:
            emit mediaPlayerPausableChanged(event.u.media_player_pausable_changed.new_pausable !=
                                            0);
            break;
        case libvlc_MediaPlayerTitleChanged:
            emit mediaPlayerTitleChanged();
            // The current media description's title signal follows the player's, so bindings on it
            // refresh.
            emit m_currentMediaDesc.titleChanged();
            break;
        case libvlc_MediaPlayerLengthChanged:
            emit mediaPlayerLengthChanged(
                static_cast<double>(event.u.media_player_length_changed.new_length));
            break;
        default:
            // The snapshot event (272) and anything unknown.
            break;
    }
}

vlc::playlist_player_core& QmlAvPlayerProxy::player() { return core(); }

vlc::playlist_player_core& QmlAvPlayerProxy::core() const {
    // A const method still returns a mutable player: constness does not reach through the shared
    // pointer.
    KOVRA_ASSERT(m_player);
    return *m_player;
}

void QmlAvPlayerProxy::currentItemEndReached() {
    vlc::playlist_player_core& p = player();
    // In single mode the item stays; every other mode leaves the choice to the wrapper's next().
    if (p.playback_mode() == vlc::mode_single) return;
    p.next();
}

void QmlAvPlayerProxy::keepPlaylistAtEnd() {
    // Only the end connection goes; the error timer still calls currentItemEndReached.
    disconnect(this, &QmlAvPlayerProxy::mediaPlayerEndReached, this,
               &QmlAvPlayerProxy::currentItemEndReached);
}

libvlc_instance_t* QmlAvPlayerProxy::openOnSharedInstance() {
    // Each successful acquire must be matched by one release, which closeAndRelease does with the
    // returned pointer.
    libvlc_instance_t* instance = QmlAvConfig::instance().acquireInstance();
    if (instance) {
        // Opened only when an instance exists; otherwise the player is never opened.
        player().open(instance);
    } else {
        // Category "default", without file, line or function.
        QMessageLogger(nullptr, 0, nullptr)
            .critical("Couldn't create libvlc instance. Check vlc plugins dir.");
    }
    return instance;
}

void QmlAvPlayerProxy::closeAndRelease(libvlc_instance_t* instance) {
    // The last listener's removal detaches libVLC's events while the media
    // player still exists; closing with a listener left would fail.
    player().remove_callback(this);
    player().close();
    // Released last, after the player is closed. A null pointer, from a failed open, releases
    // nothing.
    if (instance) QmlAvConfig::instance().releaseInstance(instance);
}

QString QmlAvPlayerProxy::vlcVersion() const { return QString::fromLatin1(libvlc_get_version()); }

bool QmlAvPlayerProxy::playing() const {
    // Only libvlc_Playing counts; a paused, buffering or opening player reads false.
    return core().basic_player().get_state() == libvlc_Playing;
}

double QmlAvPlayerProxy::length() const {
    return static_cast<double>(core().playback().get_length());
}

QmlAvPlayerProxy::State QmlAvPlayerProxy::state() const {
    // A plain cast, since State keeps the numbers of libvlc_state_t.
    return static_cast<State>(core().basic_player().get_state());
}

QString QmlAvPlayerProxy::mrl() const {
    return QString::fromStdString(core().basic_player().current_media().mrl());
}

void QmlAvPlayerProxy::setMrl(const QString& mrl) { play(mrl); }

double QmlAvPlayerProxy::position() const {
    return static_cast<double>(core().playback().get_position());
}

void QmlAvPlayerProxy::setPosition(double position) {
    float value = 0.0f;
    // A refused value leaves the position as it was. Values outside 0 to 1 are not checked here
    // and go on to libVLC.
    if (QmlAvNumbers::toFloat(position, &value)) player().playback().set_position(value);
}

double QmlAvPlayerProxy::time() const { return static_cast<double>(core().playback().get_time()); }

void QmlAvPlayerProxy::setTime(double milliseconds) {
    int64_t value = 0;
    // E.g. 1500.9 becomes 1500 ms; NaN leaves the time alone.
    if (QmlAvNumbers::toInt64(milliseconds, &value)) player().playback().set_time(value);
}

uint QmlAvPlayerProxy::volume() const { return core().audio().get_volume(); }

void QmlAvPlayerProxy::setVolume(uint volume) { player().audio().set_volume(volume); }

void QmlAvPlayerProxy::play(const QString& mrl) {
    vlc::playlist_player_core& p = player();
    // The playlist is emptied first, so the added address is its only item.
    p.clear();
    const QByteArray address = mrl.toUtf8();
    // The UTF-8 bytes in address outlive the call. A negative index means the add failed, and
    // nothing is played.
    const int index = p.add_media(address.constData(), 0, nullptr, 0, nullptr, false);
    if (index >= 0) p.play_index(static_cast<unsigned>(index));
}

void QmlAvPlayerProxy::play() { player().play(); }

void QmlAvPlayerProxy::pause() { player().pause(); }

void QmlAvPlayerProxy::togglePause() { player().toggle_pause(); }

void QmlAvPlayerProxy::stop() { player().stop(); }

void QmlAvPlayerProxy::mute() { player().audio().set_mute(true); }

void QmlAvPlayerProxy::unMute() { player().audio().set_mute(false); }

void QmlAvPlayerProxy::toggleMute() { player().audio().toggle_mute(); }
