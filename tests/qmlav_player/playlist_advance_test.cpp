// How the two player types move through their playlists on real playback:
// each item once and in order at the ends of items (libVLC's media-list
// player moves on by itself, the player type must not move it again), a
// failed item skipped once by the error timer, never in single mode, and
// not at all when another media came first. Clips come from the test media
// server on 127.0.0.1, so that each item has a location of its own.
#include <vlc/vlc.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <string>

#include "QmlAvMediaListPlayer.h"
#include "QmlAvPlayer.h"
#include "playback_test_support.h"
#include "player_test_main.h"
#include "signal_recorder.h"
#include "test_media.h"
#include "test_media_server.h"

namespace kovra::test {
namespace {

// A player as the QML engine makes it: constructed, then classBegin
// (events and video output), then componentComplete.
std::unique_ptr<QmlAvPlayerProxy> makePlayer(bool mediaList) {
    std::unique_ptr<QmlAvPlayerProxy> player;
    if (mediaList)
        player = std::make_unique<QmlAvMediaListPlayer>();
    else
        player = std::make_unique<QmlAvPlayer>();
    player->classBegin();
    player->componentComplete();
    return player;
}

QTimer* errorTimer(QmlAvPlayerProxy& player) {
    return player.findChild<QTimer*>(QStringLiteral("errorTimer"), Qt::FindDirectChildrenOnly);
}

// The locations that the player started playing, in order, and whether an
// item ended after the given location started. The location is read when
// the Playing event is handled: an item of a second plays long past that.
// At an end the player may already hold the next item, so ends are counted,
// not named.
class PlayedLog : public QObject {
public:
    explicit PlayedLog(QmlAvPlayerProxy* player) {
        connect(player, &QmlAvPlayerProxy::mediaPlayerPlaying, this,
                [this, player] { played << player->mrl(); });
        connect(player, &QmlAvPlayerProxy::mediaPlayerEndReached, this, [this] {
            ++ends;
            if (!played.isEmpty()) endedAfter << played.last();
        });
    }
    bool endedAfterPlaying(const QString& location) const { return endedAfter.contains(location); }
    QStringList played;
    QStringList endedAfter;
    int ends = 0;
};

}  // namespace

class PlaylistAdvanceTest : public QObject {
    Q_OBJECT

private:
    TestMediaServer m_server;

    QString clipUrl(const char* id) const {
        return QString::fromStdString(m_server.baseUrl()) +
               QStringLiteral("/localshare/v1/playback/") + QLatin1String(id);
    }
    QString missingUrl() const { return clipUrl("missing"); }

private slots:
    void initTestCase() {
        configurePlayback();
        keepLibvlcPluginsLoaded();
        for (const char* id : {"first", "second", "third"})
            m_server.addPlaybackFile(id, media_path("clip_1s.mp4"));
        m_server.start();
    }

    void eachItemPlaysOnceInOrder_data() {
        QTest::addColumn<bool>("mediaList");
        QTest::newRow("AvPlayer") << false;
        QTest::newRow("AvMediaListPlayer") << true;
    }

    void eachItemPlaysOnceInOrder() {
        QFETCH(bool, mediaList);
        std::unique_ptr<QmlAvPlayerProxy> player = makePlayer(mediaList);
        PlayedLog log(player.get());
        const QStringList items = {clipUrl("first"), clipUrl("second"), clipUrl("third")};
        for (int i = 0; i < items.size(); ++i) QCOMPARE(player->playlist()->add(items[i]), i);

        player->playlist()->play();
        // Until the last item has ended; a skipped item shows in the order.
        QVERIFY(waitFor([&] { return log.endedAfterPlaying(items.last()); }));
        QCOMPARE(log.played, items);
        QCOMPARE(log.ends, items.size());
    }

    void mediaListReportsAdditionsWithLibvlcsIndexes() {
        std::unique_ptr<QmlAvPlayerProxy> player = makePlayer(true);
        SignalRecorder recorder;
        recorder.watch(player.get());
        QCOMPARE(player->playlist()->add(clipUrl("first")), 0);
        QCOMPARE(player->playlist()->add(clipUrl("second")), 1);
        const QStringList expected = {"mediaListWillAddItem(0)", "mediaListItemAdded(0)",
                                      "mediaListWillAddItem(1)", "mediaListItemAdded(1)"};
        QVERIFY(waitFor([&] { return recorder.log().size() >= expected.size(); }));
        QCOMPARE(recorder.log(), expected);

        recorder.clear();
        QVERIFY(player->playlist()->removeItem(0));
        const QStringList removal = {"mediaListWillDeleteItem(0)", "mediaListItemDeleted(0)"};
        QVERIFY(waitFor([&] { return recorder.log().size() >= removal.size(); }));
        QCOMPARE(recorder.log(), removal);
    }

    void failedItemIsSkippedOnceByTheErrorTimer_data() {
        QTest::addColumn<bool>("mediaList");
        QTest::newRow("AvPlayer") << false;
        QTest::newRow("AvMediaListPlayer") << true;
    }

    void failedItemIsSkippedOnceByTheErrorTimer() {
        QFETCH(bool, mediaList);
        std::unique_ptr<QmlAvPlayerProxy> player = makePlayer(mediaList);
        PlayedLog log(player.get());
        QSignalSpy errors(player.get(), &QmlAvPlayerProxy::mediaPlayerEncounteredError);
        QSignalSpy fired(errorTimer(*player), &QTimer::timeout);
        QCOMPARE(player->playlist()->add(missingUrl()), 0);
        QCOMPARE(player->playlist()->add(clipUrl("first")), 1);
        QCOMPARE(player->playlist()->add(clipUrl("second")), 2);

        QVERIFY(player->playlist()->playItem(0));
        QVERIFY(waitFor([&] { return errors.count() == 1; }));
        QVERIFY(errorTimer(*player)->isActive());
        // One advance, to the item after the failed one, and from there on
        // at the ends of items.
        QVERIFY(waitFor([&] { return log.endedAfterPlaying(clipUrl("second")); }));
        QCOMPARE(fired.count(), 1);
        QCOMPARE(log.played, QStringList({clipUrl("first"), clipUrl("second")}));
    }

    void singleModeNeverAdvances() {
        std::unique_ptr<QmlAvPlayerProxy> player = makePlayer(false);
        player->playlist()->setMode(QmlAvPlaylist::Single);
        PlayedLog log(player.get());
        QSignalSpy changes(player.get(), &QmlAvPlayerProxy::mediaPlayerMediaChanged);
        QSignalSpy fired(errorTimer(*player), &QTimer::timeout);
        QCOMPARE(player->playlist()->add(missingUrl()), 0);
        QCOMPARE(player->playlist()->add(clipUrl("first")), 1);

        QVERIFY(player->playlist()->playItem(0));
        // The timer still runs out; nothing moves when it does.
        QVERIFY(waitFor([&] { return fired.count() == 1; }));
        QCoreApplication::processEvents();
        QCOMPARE(player->playlist()->currentItem(), 0);
        QCOMPARE(changes.count(), 1);
        QVERIFY(log.played.isEmpty());

        // Nor at the end of an item.
        QVERIFY(player->playlist()->playItem(1));
        QVERIFY(waitFor([&] { return log.ends == 1; }));
        QCOMPARE(player->playlist()->currentItem(), 1);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(log.played, QStringList({clipUrl("first")}));
    }

    void anotherMediaAfterAnErrorCancelsTheSkip() {
        std::unique_ptr<QmlAvPlayerProxy> player = makePlayer(false);
        PlayedLog log(player.get());
        QSignalSpy fired(errorTimer(*player), &QTimer::timeout);
        QCOMPARE(player->playlist()->add(missingUrl()), 0);
        QCOMPARE(player->playlist()->add(clipUrl("first")), 1);
        QCOMPARE(player->playlist()->add(clipUrl("second")), 2);
        bool timerRanAtError = false;
        // Runs after the timer was started: the scene picks another item.
        connect(player.get(), &QmlAvPlayerProxy::mediaPlayerEncounteredError, this, [&] {
            timerRanAtError = errorTimer(*player)->isActive();
            player->playlist()->playItem(2);
        });
        bool timerRanAtChange = true;
        connect(player.get(), &QmlAvPlayerProxy::mediaPlayerMediaChanged, this,
                [&] { timerRanAtChange = errorTimer(*player)->isActive(); });

        QVERIFY(player->playlist()->playItem(0));
        QVERIFY(waitFor([&] { return log.endedAfterPlaying(clipUrl("second")); }));
        QVERIFY(timerRanAtError);
        QVERIFY(!timerRanAtChange);
        QCOMPARE(fired.count(), 0);
        QCOMPARE(log.played, QStringList({clipUrl("second")}));
    }
};

}  // namespace kovra::test

KOVRA_PLAYER_TEST_MAIN(kovra::test::PlaylistAdvanceTest, QCoreApplication)

#include "playlist_advance_test.moc"
