// The playlist object over a real playlist player: adding, the current item,
// modes, moving through items with disabled ones skipped, removing, moving,
// trusted and untrusted media options, and the items list as QML sees it.
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQmlListReference>
#include <QtTest>
#include <memory>

#include "QmlAvMediaMedia.h"
#include "player_object_fixture.h"

namespace kovra::test {

// Every slot builds its own TestPlayerObject, so playlist state never carries over between tests
// or data rows; results that depend on playback are polled with waitFor or QTRY, since libVLC
// changes state asynchronously.
class PlaylistObjectTest : public QObject {
    Q_OBJECT

private:
    static std::unique_ptr<QmlAvMedia> element(TestPlayerObject& p, int index) {
        QQmlListProperty<QmlAvMedia> items = p.playlist.items();
        // The caller owns and deletes each new element.
        return std::unique_ptr<QmlAvMedia>(items.at(&items, index));
    }

    // Four items that keep playing while a test looks at them.
    static void addFourItems(TestPlayerObject& p) {
        // A failing QCOMPARE returns only from this helper, so the calling test goes on with fewer
        // items.
        for (int i = 0; i < 4; ++i) QCOMPARE(p.addClip("clip_long.mp4"), i);
    }

    static bool playsItem(TestPlayerObject& p, int index) {
        // All three must hold at the same poll: the playlist's current index, the media player
        // holding that item's media, and the Playing state.
        return waitFor([&] {
            return p.playlist.currentItem() == index && p.holdsItem(index) &&
                   p.state() == libvlc_Playing;
        });
    }

private slots:
    void initTestCase() {
        configurePlayback();
        // Every row makes its own player.
        keepLibvlcPluginsLoaded();
        // As the module's registration does, so that QML can read the list.
        qmlRegisterUncreatableType<QmlAvMedia>("QmlAv", 0, 1, "AvMediaDesc",
                                               "AvMediaDesc cannot be instantiated directly");
    }

    void newPlayerDefaults() {
        TestPlayerObject p;
        QCOMPARE(p.playlist.mode(), QmlAvPlaylist::Normal);
        QCOMPARE(p.player().playback_mode(), vlc::mode_normal);
        QCOMPARE(p.playlist.itemCount(), 0u);
        QCOMPARE(p.playlist.currentItem(), -1);
        QVERIFY(!p.playlist.isPlaying());
        // Set before the player was opened, too.
        TestPlayerObject closed(TestPlayerObject::Start::Closed);
        QCOMPARE(closed.playlist.mode(), QmlAvPlaylist::Normal);
    }

    void modeWrites_data() {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("expected");
        // Raw ints written as QML would write them, compared below with libVLC's playback_mode as
        // well: 0 Single, 1 Normal, 2 Loop. The test starts from Loop, so the ignored writes 3 and
        // -1 leave 2.
        QTest::newRow("Loop") << 2 << 2;
        QTest::newRow("Single") << 0 << 0;
        QTest::newRow("Normal") << 1 << 1;
        QTest::newRow("3 is ignored") << 3 << 2;
        QTest::newRow("-1 is ignored") << -1 << 2;
    }

    void modeWrites() {
        QFETCH(int, written);
        QFETCH(int, expected);
        TestPlayerObject p;
        p.playlist.setMode(QmlAvPlaylist::Loop);
        // True even for the ignored values, since the property exists and is writable; only the
        // value is dropped.
        QVERIFY(p.playlist.setProperty("mode", written));
        QCOMPARE(int(p.playlist.mode()), expected);
        QCOMPARE(int(p.player().playback_mode()), expected);
    }

    void addingGivesIndexesAndNoCurrentItem() {
        TestPlayerObject p;
        QSignalSpy currentSpy(&p.playlist, &QmlAvPlaylist::currentItemChanged);
        QCOMPARE(p.addClip("clip_1s.mp4"), 0);
        QCOMPARE(p.addClip("clip_2s.mp4"), 1);
        QCOMPARE(p.playlist.itemCount(), 2u);
        QCOMPARE(p.playlist.currentItem(), -1);
        // A null media and an element beyond the list are both refused, and the count stays at 2.
        QCOMPARE(p.playlist.add(static_cast<QmlAvMedia*>(nullptr)), -1);
        QCOMPARE(p.playlist.add(element(p, 9).get()), -1);
        QCOMPARE(p.playlist.itemCount(), 2u);
        // The player object emits the change signal, never the playlist.
        QCOMPARE(currentSpy.count(), 0);

        TestPlayerObject closed(TestPlayerObject::Start::Closed);
        // Without an instance, both forms of add refuse.
        QCOMPARE(closed.addClip("clip_1s.mp4"), -1);
        QCOMPARE(closed.playlist.addWithOptions(mediaUrl("clip_1s.mp4"), {":h264-fps=25"}), -1);
        QCOMPARE(closed.playlist.itemCount(), 0u);
    }

    void currentItemWritesHandOverTheMediaWithoutPlaying() {
        TestPlayerObject p;
        addFourItems(p);
        // The write hands item 2's media to the player without starting it, so the state stays
        // NothingSpecial.
        QVERIFY(p.playlist.setProperty("currentItem", 2));
        QCOMPARE(p.playlist.currentItem(), 2);
        QVERIFY(p.holdsItem(2));
        QVERIFY(!p.playlist.isPlaying());
        QCOMPARE(p.state(), libvlc_NothingSpecial);
        // With four items, 4 is out of range; both this write and -1 are ignored and the current
        // item stays 2.
        p.playlist.setCurrentItem(4);
        p.playlist.setCurrentItem(-1);
        QCOMPARE(p.playlist.currentItem(), 2);
        QVERIFY(p.holdsItem(2));
    }

    // Items 0..3 with item 2 disabled.
    void movingSkipsDisabledItems_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("current");  // -1: none
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("started");  // -1: nothing starts
        // Mode 1 is Normal, 2 Loop. next from 1 skips disabled item 2 and starts 3; from 3 Normal
        // has nothing further, while Loop wraps to 0; prev mirrors this from 3 and 0.
        QTest::newRow("next from 1") << 1 << 1 << true << 3;
        QTest::newRow("next from 3") << 1 << 3 << true << -1;
        QTest::newRow("next from 3, loop") << 2 << 3 << true << 0;
        QTest::newRow("next without current") << 1 << -1 << true << 0;
        QTest::newRow("prev from 3") << 1 << 3 << false << 1;
        QTest::newRow("prev from 0") << 1 << 0 << false << -1;
        QTest::newRow("prev from 0, loop") << 2 << 0 << false << 3;
    }

    void movingSkipsDisabledItems() {
        QFETCH(int, mode);
        QFETCH(int, current);
        QFETCH(bool, forward);
        QFETCH(int, started);
        TestPlayerObject p;
        addFourItems(p);
        element(p, 2)->setDisabled(true);
        p.playlist.setMode(QmlAvPlaylist::Mode(mode));
        // Left at -1, no item is current, and next starts the first one.
        if (current >= 0) p.playlist.setCurrentItem(current);
        if (forward)
            p.playlist.next();
        else
            p.playlist.prev();
        if (started >= 0) {
            QVERIFY(playsItem(p, started));
        } else {
            // When nothing starts, the current item and the idle player stay as they were.
            QCOMPARE(p.playlist.currentItem(), current);
            QVERIFY(!p.playlist.isPlaying());
            QCOMPARE(p.state(), libvlc_NothingSpecial);
        }
    }

    void playStartsTheFirstItemEvenWhenDisabled() {
        TestPlayerObject p;
        addFourItems(p);
        element(p, 0)->setDisabled(true);
        p.playlist.play();
        QVERIFY(playsItem(p, 0));
        QVERIFY(p.playlist.isPlaying());
        // Four items: index 4 is refused.
        QVERIFY(!p.playlist.playItem(4));
        QVERIFY(p.playlist.playItem(2));
        QVERIFY(playsItem(p, 2));
    }

    void pauseToggleAndStop() {
        TestPlayerObject p;
        addFourItems(p);
        QVERIFY(p.playlist.playItem(1));
        QVERIFY(playsItem(p, 1));
        p.playlist.togglePause();
        QTRY_COMPARE_WITH_TIMEOUT(p.state(), libvlc_Paused, kTimeoutMs);
        QVERIFY(!p.playlist.isPlaying());
        // pause() keeps a paused player paused; togglePause() resumes it.
        p.playlist.pause();
        QCOMPARE(p.state(), libvlc_Paused);
        p.playlist.togglePause();
        QVERIFY(playsItem(p, 1));
        p.playlist.pause();
        QTRY_COMPARE_WITH_TIMEOUT(p.state(), libvlc_Paused, kTimeoutMs);
        // Stop keeps the items and the current index, checked below.
        p.playlist.stop();
        QTRY_COMPARE_WITH_TIMEOUT(p.state(), libvlc_Stopped, kTimeoutMs);
        QCOMPARE(p.playlist.itemCount(), 4u);
        QCOMPARE(p.playlist.currentItem(), 1);
        // Stopped: togglePause() plays again.
        p.playlist.togglePause();
        QVERIFY(playsItem(p, 1));
    }

    void removingItems() {
        TestPlayerObject p;
        addFourItems(p);
        // Out of range with four items, so refused before anything plays.
        QVERIFY(!p.playlist.removeItem(4));
        QVERIFY(p.playlist.playItem(2));
        QVERIFY(playsItem(p, 2));
        // Before the current item: the current index follows its item.
        QVERIFY(p.playlist.removeItem(0));
        QCOMPARE(p.playlist.currentItem(), 1);
        QVERIFY(p.holdsItem(1));
        // The current, playing item: the one after it starts.
        const vlc::media following = p.player().item_media(2);
        QVERIFY(p.playlist.removeItem(1));
        QCOMPARE(p.playlist.itemCount(), 2u);
        QVERIFY(playsItem(p, 1));
        QVERIFY(p.player().basic_player().current_media() == following);

        TestPlayerObject single;
        QCOMPARE(single.addClip("clip_1s.mp4"), 0);
        single.playlist.setCurrentItem(0);
        // Removing the only item, even the current one, leaves no current item.
        QVERIFY(single.playlist.removeItem(0));
        QCOMPARE(single.playlist.currentItem(), -1);
        QCOMPARE(single.playlist.itemCount(), 0u);
    }

    void advancingItems_data() {
        QTest::addColumn<uint>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("order");  // letters of the original items
        QTest::addColumn<int>("currentAfter");
        // advanceItem moves the item at index by count places. 0 by 2 turns abcd into bcad:
        // current c moves from 2 to 1, current a follows from 0 to 2, d stays at 3. 3 by -3 moves
        // d to the front, dabc. Targets past either end, a count of 0 or an index of 4 leave abcd
        // and the current item unchanged.
        QTest::newRow("0 by 2, current 2") << 0u << 2 << 2 << "bcad" << 1;
        QTest::newRow("0 by 2, current 0") << 0u << 2 << 0 << "bcad" << 2;
        QTest::newRow("0 by 2, current 3") << 0u << 2 << 3 << "bcad" << 3;
        QTest::newRow("3 by -3, current 0") << 3u << -3 << 0 << "dabc" << 1;
        QTest::newRow("3 by -3, current 3") << 3u << -3 << 3 << "dabc" << 0;
        QTest::newRow("leaving at the end") << 2u << 2 << 1 << "abcd" << 1;
        QTest::newRow("leaving at the front") << 1u << -2 << 1 << "abcd" << 1;
        QTest::newRow("by 0") << 1u << 0 << 1 << "abcd" << 1;
        QTest::newRow("index outside") << 4u << -1 << 1 << "abcd" << 1;
    }

    void advancingItems() {
        QFETCH(uint, index);
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(QString, order);
        QFETCH(int, currentAfter);
        TestPlayerObject p;
        // Media made from these addresses are never opened.
        for (const char* name : {"a", "b", "c", "d"})
            p.playlist.add(QString("file:///kovra-test/%1.mp4").arg(name));
        p.playlist.setCurrentItem(current);
        p.playlist.advanceItem(index, count);
        QString actual;
        // section takes the file name, such as "a.mp4", and left(1) its letter; each element is
        // deleted at the end of its statement.
        for (int i = 0; i < 4; ++i) actual += element(p, i)->mrl().section('/', -1).left(1);
        QCOMPARE(actual, order);
        QCOMPARE(p.playlist.currentItem(), currentAfter);
    }

    // libVLC drops unsafe options that arrive untrusted, and says so.
    void onlyTrustedOptionsPassAsTrusted() {
        TestPlayerObject p;
        // Attached before the item opens, so the line logged while opening is not missed.
        LibvlcLogCapture log(p.instance());
        // The configuration trusts ":h264-fps" with any value, and ":demux"
        // only as "h264"; libVLC counts both as unsafe.
        QCOMPARE(p.playlist.addWithOptions(mediaUrl("clip_long.mp4"),
                                           {":demux=avformat", ":h264-fps=25"}),
                 0);
        QVERIFY(p.playlist.playItem(0));
        QVERIFY(playsItem(p, 0));
        QTRY_VERIFY_WITH_TIMEOUT(
            log.lines().contains("unsafe option \"demux\" has been ignored for security reasons"),
            kTimeoutMs);
        // Checked only after the demux line has arrived, so the log by then covers the options of
        // the opened item.
        QVERIFY(!log.lines().contains(
            "unsafe option \"h264-fps\" has been ignored for security reasons"));
    }

    void itemsElementsAreNewDescriptionsOfTheSameMedia() {
        TestPlayerObject p;
        QCOMPARE(p.addClip("clip_1s.mp4"), 0);
        QCOMPARE(p.addClip("clip_2s.mp4"), 1);
        QQmlListReference items(&p.playlist, "items");
        QVERIFY(items.isValid());
        QCOMPARE(items.count(), 2);
        // The list offers no append, so QML cannot add items through it.
        QVERIFY(!items.canAppend());
        std::unique_ptr<QObject> first(items.at(0));
        std::unique_ptr<QObject> again(items.at(0));
        // Each read of index 0 gives a distinct object, each deleted by its own unique_ptr.
        QVERIFY(first && again && first != again);
        // Handed to QML's garbage collector; deleting it here is the test's own cleanup.
        QCOMPARE(QQmlEngine::objectOwnership(first.get()), QQmlEngine::JavaScriptOwnership);
        QVERIFY(qobject_cast<QmlAvMediaMedia*>(first.get()));
        QCOMPARE(first->property("mrl").toString(), mediaUrl("clip_1s.mp4"));
        QVERIFY(first->setProperty("title", "First"));
        // A title written through one element shows through the other, since both describe the
        // same libVLC media.
        QCOMPARE(again->property("title").toString(), QString("First"));
        // Past the end the list still yields an object, reading empty and not disabled.
        std::unique_ptr<QObject> beyond(items.at(5));
        QVERIFY(beyond);
        QCOMPARE(beyond->property("mrl").toString(), QString());
        QCOMPARE(beyond->property("disabled").toBool(), false);
    }

    void qmlReadsTheItemsAndMayClearButNotAppend() {
        TestPlayerObject p;
        QCOMPARE(p.addClip("clip_1s.mp4"), 0);
        QCOMPARE(p.addClip("clip_2s.mp4"), 1);
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("playlist", &p.playlist);
        auto evaluate = [&](const QString& script, bool* failed = nullptr) {
            // Evaluated in the root context; hasError reports a script error without throwing into
            // C++.
            QQmlExpression expression(engine.rootContext(), nullptr, script);
            const QVariant result = expression.evaluate();
            if (failed) *failed = expression.hasError();
            return result;
        };
        QCOMPARE(evaluate("playlist.items.length").toInt(), 2);
        QCOMPARE(evaluate("playlist.items[1].mrl").toString(), mediaUrl("clip_2s.mp4"));
        bool failed = false;
        // push needs append, so the script fails and the list keeps both items.
        evaluate("playlist.items.push(playlist.items[0])", &failed);
        QVERIFY(failed);
        QCOMPARE(p.playlist.itemCount(), 2u);
        // Assigning an empty array clears the list, which the list supports, and leaves no current
        // item.
        evaluate("playlist.items = []", &failed);
        QVERIFY(!failed);
        QCOMPARE(p.playlist.itemCount(), 0u);
        QCOMPARE(p.playlist.currentItem(), -1);
    }
};

}  // namespace kovra::test

QTEST_GUILESS_MAIN(kovra::test::PlaylistObjectTest)
#include "playlist_object_test.moc"
