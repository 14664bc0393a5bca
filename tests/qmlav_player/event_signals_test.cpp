// libVLC's events as the player types turn them into signals on the GUI
// thread: every event type in, the exact signals with their arguments out,
// for AvPlayer and AvMediaListPlayer; the error timer's reaction to the
// events; the subtitle reset on a media change; and events still queued
// for a player that is destroyed.
#include <vlc/vlc.h>

#include <QCoreApplication>
#include <QDir>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "QmlAvMediaListPlayer.h"
#include "QmlAvMediaListPlayerProxy.h"
#include "QmlAvModule.h"
#include "QmlAvPlayer.h"
#include "playback_test_support.h"
#include "player_test_main.h"
#include "signal_recorder.h"

namespace kovra::test {
namespace {

// Builds a libVLC event of the given type and writes the payload into the union member that this
// type uses, converted to that member's type. Zeroing first means a type with no case here carries
// only its type field, so makeEvent(262, 0) is a bare stopped event.
libvlc_event_t makeEvent(int type, double payload) {
    libvlc_event_t event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    switch (type) {
        // Buffering carries a float cache percentage, so 42.5 stays 42.5 and shows as
        // "mediaPlayerBuffering(42.5)".
        case libvlc_MediaPlayerBuffering:
            event.u.media_player_buffering.new_cache = static_cast<float>(payload);
            break;
        case libvlc_MediaPlayerTimeChanged:
            event.u.media_player_time_changed.new_time = static_cast<libvlc_time_t>(payload);
            break;
        case libvlc_MediaPlayerPositionChanged:
            event.u.media_player_position_changed.new_position = static_cast<float>(payload);
            break;
        case libvlc_MediaPlayerSeekableChanged:
            // The int is passed on unchanged. The rows expect 2 to come out as true and 0 as
            // false, so any non-zero value counts as seekable.
            event.u.media_player_seekable_changed.new_seekable = static_cast<int>(payload);
            break;
        case libvlc_MediaPlayerPausableChanged:
            event.u.media_player_pausable_changed.new_pausable = static_cast<int>(payload);
            break;
        case libvlc_MediaPlayerLengthChanged:
            event.u.media_player_length_changed.new_length = static_cast<libvlc_time_t>(payload);
            break;
        case libvlc_MediaListItemAdded:
        case libvlc_MediaListWillAddItem:
        case libvlc_MediaListItemDeleted:
        case libvlc_MediaListWillDeleteItem:
            // Same layout for the four: the media pointer, then the index.
            event.u.media_list_item_added.item = nullptr;
            // Only the index comes from the payload, so 3 becomes mediaListItemAdded(3). The media
            // pointer stays null for all four list types.
            event.u.media_list_item_added.index = static_cast<int>(payload);
            break;
        // Any other type, including the out-of-range 255 and 274, keeps only its type field.
        default:
            break;
    }
    return event;
}

// Returns the chosen player type behind the common QmlAvPlayerProxy base, so each row runs the
// same checks on both types. The caller owns it.
std::unique_ptr<QmlAvPlayerProxy> makePlayer(bool mediaList) {
    if (mediaList) return std::make_unique<QmlAvMediaListPlayer>();
    return std::make_unique<QmlAvPlayer>();
}

// Looks up the player's direct child QTimer named "errorTimer". It is null when there is none, and
// the timer test rejects that with QVERIFY.
QTimer* errorTimer(QmlAvPlayerProxy& player) {
    return player.findChild<QTimer*>(QStringLiteral("errorTimer"), Qt::FindDirectChildrenOnly);
}

// Names of the subfolders of path, without "." and "..". Comparing these lists before and after
// counts the folders that the subtitle code leaves in the temp directory.
QStringList foldersIn(const QString& path) {
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

}  // namespace

// Drives the player types by handing LibvlcEvent objects straight to event(), or by calling
// on_player_event from another thread. It then compares what SignalRecorder logged against lists
// of expected signal strings.
class EventSignalsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        configurePlayback();
        // Every row makes its own players.
        keepLibvlcPluginsLoaded();
    }

    // What a scene reads by name, through QML: the signal parameters that
    // handlers use, the properties, and the sub-objects that are always there.
    void qmlHandlersAndPropertiesOfThePlayerTypes_data() {
        // Each row names a QML type that the "import QmlAv 0.1" line below must provide.
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("AvPlayer") << QByteArray("AvPlayer");
        QTest::newRow("AvMediaListPlayer") << QByteArray("AvMediaListPlayer");
    }

    void qmlHandlersAndPropertiesOfThePlayerTypes() {
        QFETCH(QByteArray, type);
        registerQmlAvModule();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The component is the import line, then the type name, then a body whose handlers push
        // "name value" strings into seen. This lets the signal parameters that QML handlers see,
        // and their order, be compared as plain text.
        component.setData("import QmlAv 0.1\n" + type + R"( {
            id: root
            property var seen: []
            onStateChanged: seen.push("state " + state)
            onMediaPlayerBuffering: seen.push("percents " + percents)
            onMediaPlayerTimeChanged: seen.push("time " + time)
            onMediaPlayerPositionChanged: seen.push("position " + position)
            onMediaPlayerSeekableChanged: seen.push("seekable " + seekable)
            onMediaPlayerPausableChanged: seen.push("pausable " + pausable)
            onMediaPlayerLengthChanged: seen.push("length " + length)
            function names() {
                var present = []
                var all = ["vlcVersion", "playing", "length", "state", "mrl", "position",
                           "time", "volume", "input", "video", "audio", "subtitle",
                           "playlist", "mediaDescription"]
                for (var i = 0; i < all.length; ++i)
                    if (root[all[i]] !== undefined && root[all[i]] !== null) present.push(all[i])
                return present
            }
        })",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        // create() returns null on failure. The unique_ptr then holds null, and QVERIFY2 prints
        // the component's errors.
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* player = qobject_cast<QmlAvPlayerProxy*>(object.get());
        QVERIFY(player);
        // The types, as named by the rows of eventToSignals, are buffering 42.5, time 40, position
        // 0.25, seekable 1, pausable 0 and length 9000.
        const struct {
            int type;
            double payload;
        } events[] = {{259, 42.5}, {267, 40}, {268, 0.25}, {269, 1}, {270, 0}, {273, 9000}};
        for (const auto& e : events) {
            QmlAvPlayerProxy::LibvlcEvent event(makeEvent(e.type, e.payload));
            player->event(&event);
        }
        // Buffering emits its own signal before stateChanged, so "percents 42.5" comes before
        // "state 2". Seekable 1 reaches QML as true and pausable 0 as false.
        QCOMPARE(object->property("seen").toStringList(),
                 QStringList({"percents 42.5", "state 2", "time 40", "position 0.25",
                              "seekable true", "pausable false", "length 9000"}));
        // names() returns each listed property that is neither undefined nor null. The expected
        // list is the full list, so every one of them must be set on a freshly created player.
        QVariant present;
        QVERIFY(QMetaObject::invokeMethod(object.get(), "names", Q_RETURN_ARG(QVariant, present)));
        QCOMPARE(present.toStringList(),
                 QStringList({"vlcVersion", "playing", "length", "state", "mrl", "position", "time",
                              "volume", "input", "video", "audio", "subtitle", "playlist",
                              "mediaDescription"}));
    }

    // Every player row is added once for each type. Every list row is added twice: with its signal
    // for AvMediaListPlayer, and with no signal for AvPlayer.
    void eventToSignals_data() {
        QTest::addColumn<bool>("mediaList");
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("payload");
        QTest::addColumn<QStringList>("expected");

        struct Row {
            const char* name;
            int type;
            double payload;
            QStringList expected;
        };
        // An empty expectation: the event must leave no signal at all.
        const QStringList none;
        // Each expected list is in emission order. A state event adds stateChanged with the new
        // state number. Playing, paused, stopped, end and error also add playingChanged.
        const Row playerRows[] = {
            {"256 media changed",
             256,
             0,
             {"mediaPlayerMediaChanged()", "playlist.currentItemChanged()"}},
            {"257 nothing special", 257, 0, {"mediaPlayerNothingSpecial()", "stateChanged(0)"}},
            {"258 opening", 258, 0, {"mediaPlayerOpening()", "stateChanged(1)"}},
            {"259 buffering", 259, 42.5, {"mediaPlayerBuffering(42.5)", "stateChanged(2)"}},
            {"260 playing",
             260,
             0,
             {"mediaPlayerPlaying()", "stateChanged(3)", "playingChanged()"}},
            {"261 paused", 261, 0, {"mediaPlayerPaused()", "stateChanged(4)", "playingChanged()"}},
            {"262 stopped",
             262,
             0,
             {"mediaPlayerStopped()", "stateChanged(5)", "playingChanged()"}},
            {"263 forward", 263, 0, {"mediaPlayerForward()"}},
            {"264 backward", 264, 0, {"mediaPlayerBackward()"}},
            {"265 end reached",
             265,
             0,
             {"mediaPlayerEndReached()", "stateChanged(6)", "playingChanged()"}},
            {"266 error",
             266,
             0,
             {"mediaPlayerEncounteredError()", "stateChanged(7)", "playingChanged()"}},
            {"267 time", 267, 123456, {"mediaPlayerTimeChanged(123456)"}},
            {"268 position", 268, 0.25, {"mediaPlayerPositionChanged(0.25)"}},
            {"269 seekable 2", 269, 2, {"mediaPlayerSeekableChanged(true)"}},
            {"269 not seekable", 269, 0, {"mediaPlayerSeekableChanged(false)"}},
            {"270 pausable", 270, 1, {"mediaPlayerPausableChanged(true)"}},
            {"270 not pausable", 270, 0, {"mediaPlayerPausableChanged(false)"}},
            {"271 title", 271, 0, {"mediaPlayerTitleChanged()", "mediaDescription.titleChanged()"}},
            {"272 snapshot ignored", 272, 0, none},
            {"273 length", 273, 98765, {"mediaPlayerLengthChanged(98765)"}},
            {"255 below the range", 255, 0, none},
            {"274 above the range", 274, 0, none},
        };
        for (bool mediaList : {false, true}) {
            const char* kind = mediaList ? "AvMediaListPlayer" : "AvPlayer";
            for (const Row& row : playerRows) {
                // Row names carry the type as a prefix, for example "AvPlayer 260 playing".
                QTest::addRow("%s %s", kind, row.name)
                    << mediaList << row.type << row.payload << row.expected;
            }
        }
        const Row listRows[] = {
            {"512 item added", 512, 3, {"mediaListItemAdded(3)"}},
            {"513 will add item", 513, 4, {"mediaListWillAddItem(4)"}},
            {"514 item deleted", 514, 5, {"mediaListItemDeleted(5)"}},
            {"515 will delete item", 515, 6, {"mediaListWillDeleteItem(6)"}},
            {"1024 list player played", 1024, 0, {"mediaListPlayerPlayed()"}},
            {"1025 next item set", 1025, 0, {"mediaListPlayerNextItemSet()"}},
            {"1026 list player stopped", 1026, 0, {"mediaListPlayerStopped()"}},
        };
        for (const Row& row : listRows) {
            // The list player emits the list signal with the payload as index, so 512 with 3 gives
            // mediaListItemAdded(3).
            QTest::addRow("AvMediaListPlayer %s", row.name)
                << true << row.type << row.payload << row.expected;
            // AvPlayer must stay silent for the list and list-player event types.
            QTest::addRow("AvPlayer ignores %s", row.name)
                << false << row.type << row.payload << none;
        }
    }

    void eventToSignals() {
        QFETCH(bool, mediaList);
        QFETCH(int, type);
        QFETCH(double, payload);
        QFETCH(QStringList, expected);

        // A fresh player for every row, so no state is left over from an earlier event.
        std::unique_ptr<QmlAvPlayerProxy> player = makePlayer(mediaList);
        SignalRecorder recorder;
        recorder.watch(player.get());
        // Sub-objects are watched under a prefix, so a playlist signal is logged as
        // "playlist.currentItemChanged()".
        recorder.watch(player->playlist(), QStringLiteral("playlist"));
        recorder.watch(player->mediaDescription(), QStringLiteral("mediaDescription"));
        recorder.watch(player->audio(), QStringLiteral("audio"));
        recorder.watch(player->subtitle(), QStringLiteral("subtitle"));

        QmlAvPlayerProxy::LibvlcEvent event(makeEvent(type, payload));
        // Handled, and so not passed on, whatever the type.
        QVERIFY(player->event(&event));
        // The full log is compared, so an extra or reordered signal fails the row, not only a
        // missing one.
        QCOMPARE(recorder.log(), expected);
    }

    // Events given to on_player_event on another thread must not emit there. They are queued and
    // become signals only when the GUI thread handles them, in the order they were posted.
    void postedEventsAreHandledOnTheGuiThreadInOrder() {
        QmlAvPlayer player;
        SignalRecorder recorder;
        recorder.watch(&player);
        // Where each signal is emitted, seen by a direct connection.
        std::atomic<int> elsewhere{0};
        std::atomic<int> here{0};
        QThread* const guiThread = QThread::currentThread();
        // Counts each emission by the thread it runs on. The direct connections make note run on
        // the emitting thread itself.
        auto note = [&] { ++(QThread::currentThread() == guiThread ? here : elsewhere); };
        connect(&player, &QmlAvPlayerProxy::mediaPlayerOpening, &player, note,
                Qt::DirectConnection);
        connect(&player, &QmlAvPlayerProxy::mediaPlayerPlaying, &player, note,
                Qt::DirectConnection);
        connect(&player, &QmlAvPlayerProxy::mediaPlayerTimeChanged, &player, note,
                Qt::DirectConnection);
        const libvlc_event_t events[] = {makeEvent(258, 0), makeEvent(260, 0), makeEvent(267, 40)};
        // As libVLC's event thread does it: from a thread of its own.
        std::thread([&] {
            for (const libvlc_event_t& e : events) player.on_player_event(&e);
        }).join();
        // After join nothing has been emitted yet. No handler ran on the worker thread and the log
        // is empty, because handling waits for the GUI thread's event loop.
        QCOMPARE(elsewhere.load(), 0);
        QVERIFY(recorder.log().isEmpty());
        const QStringList expected = {"mediaPlayerOpening()", "stateChanged(1)",
                                      "mediaPlayerPlaying()", "stateChanged(3)",
                                      "playingChanged()",     "mediaPlayerTimeChanged(40)"};
        // waitFor runs the GUI event loop until all six entries arrive: two from opening, three
        // from playing and one from time.
        QVERIFY(waitFor([&] { return recorder.log().size() >= expected.size(); }));
        QCOMPARE(recorder.log(), expected);
        // One emission for each of the three connected signals, all on the GUI thread.
        QCOMPARE(here.load(), 3);
        QCOMPARE(elsewhere.load(), 0);
    }

    // A plain QEvent::User event carries no libVLC data and must not be read as if it did. The
    // test checks that no signal follows.
    void otherEventsOfTheUserTypeTakeQObjectsPath() {
        QmlAvPlayer player;
        SignalRecorder recorder;
        recorder.watch(&player);
        // Not a copy of a libVLC event: nothing of it may be read as one.
        QEvent foreign(QEvent::User);
        player.event(&foreign);
        QVERIFY(recorder.log().isEmpty());
    }

    // After an error, the second event decides the outcome. A media change (256) or end (265)
    // stops the timer. Playing (260) leaves it running. A second error (266) keeps it active.
    void errorStartsTheTimerAndMediaChangeOrEndStopsIt_data() {
        QTest::addColumn<bool>("mediaList");
        QTest::addColumn<int>("stoppingType");
        QTest::addColumn<bool>("stopped");
        for (bool mediaList : {false, true}) {
            const char* kind = mediaList ? "AvMediaListPlayer" : "AvPlayer";
            QTest::addRow("%s media change", kind) << mediaList << 256 << true;
            QTest::addRow("%s end", kind) << mediaList << 265 << true;
            QTest::addRow("%s playing leaves it", kind) << mediaList << 260 << false;
            QTest::addRow("%s second error restarts it", kind) << mediaList << 266 << false;
        }
    }

    void errorStartsTheTimerAndMediaChangeOrEndStopsIt() {
        QFETCH(bool, mediaList);
        QFETCH(int, stoppingType);
        QFETCH(bool, stopped);
        std::unique_ptr<QmlAvPlayerProxy> player = makePlayer(mediaList);
        QTimer* timer = errorTimer(*player);
        QVERIFY(timer);
        // Before any error the timer is a one-second single shot and idle.
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(timer->isSingleShot());
        QVERIFY(!timer->isActive());

        // An error event must start the timer whatever comes next.
        QmlAvPlayerProxy::LibvlcEvent error(makeEvent(266, 0));
        player->event(&error);
        QVERIFY(timer->isActive());
        QmlAvPlayerProxy::LibvlcEvent next(makeEvent(stoppingType, 0));
        player->event(&next);
        QCOMPARE(timer->isActive(), !stopped);
    }

    // loadFromString fails without media but still leaves one folder in the temp directory. A
    // media change must remove that folder before the playlist's currentItemChanged runs, so the
    // slot sees the folder list as it was before the load.
    void subtitleIsResetBeforeThePlaylistHearsOfTheMediaChange() {
        QmlAvPlayer player;
        const QString temp = QDir::tempPath();
        const QStringList before = foldersIn(temp);
        // No media plays, so libVLC refuses the file; the object's folder
        // stays until the next reset all the same.
        QVERIFY(!player.subtitle()->loadFromString("1\n00:00:00,000 --> 00:00:01,000\nx\n",
                                                   QmlAvSubtitle::Subrip));
        // Exactly one new subfolder of the temp directory comes from the load.
        QCOMPARE(foldersIn(temp).size(), before.size() + 1);

        QStringList foldersWhenNotified;
        connect(player.playlist(), &QmlAvPlaylist::currentItemChanged, this,
                [&] { foldersWhenNotified = foldersIn(temp); });
        QmlAvPlayerProxy::LibvlcEvent changed(makeEvent(256, 0));
        player.event(&changed);
        // The slot saw the original folders, so the reset happened earlier in the same event's
        // handling than the playlist signal.
        QCOMPARE(foldersWhenNotified, before);
    }

    // Posts one event of every type from 256 to 273 with payload 1, then destroys the player
    // before any is handled. Both types go through this in turn with the one recorder.
    void eventsQueuedForADestroyedPlayerAreDropped() {
        SignalRecorder recorder;
        for (bool mediaList : {false, true}) {
            std::unique_ptr<QmlAvPlayerProxy> player = makePlayer(mediaList);
            recorder.watch(player.get());
            for (int type = 256; type <= 273; ++type) {
                const libvlc_event_t e = makeEvent(type, 1);
                player->on_player_event(&e);
            }
            player.reset();
        }
        // sendPostedEvents delivers everything still queued, and processEvents runs whatever that
        // delivery posts in turn. The log must stay empty after both.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(recorder.log().isEmpty());
    }
};

}  // namespace kovra::test

KOVRA_PLAYER_TEST_MAIN(kovra::test::EventSignalsTest, QCoreApplication)

#include "event_signals_test.moc"
