// The video object with its marquee and logo on real libVLC: the picture size
// from the video output or from the media's tracks, video track selection,
// the overlay position names, and the overlays switched on and off.
#include <QtTest>

#include "player_object_fixture.h"
#include "test_media.h"

namespace kovra::test {

// Checks the video object against libVLC itself: picture size with and without a video output,
// track positions, overlay position names in both directions, and the overlays as seen in decoded
// pixels.
class VideoObjectTest : public QObject {
    Q_OBJECT

private:
    // Adds the clip, plays item 0 and waits until libVLC plays and the sink has shown a frame. It
    // returns false at the first step that fails, and playItem is skipped when addClip does not
    // return 0.
    static bool startClip(TestPlayerObject& p, const QString& name) {
        if (p.addClip(name) != 0 || !p.playlist.playItem(0)) return false;
        return waitFor([&] { return p.state() == libvlc_Playing && p.sink.displayedFrames() > 0; });
    }

    // Kept playing for the whole case. The size, sub-object and position slots all read from it,
    // and the position slots leave their last written position on it.
    std::unique_ptr<TestPlayerObject> m_playing;

private slots:
    void initTestCase() {
        configurePlayback();
        m_playing = std::make_unique<TestPlayerObject>();
        QVERIFY(startClip(*m_playing, "clip_long.mp4"));
    }

    void cleanupTestCase() { m_playing.reset(); }

    void pictureSizeComesFromTheVideoOutput() {
        TestPlayerObject& p = *m_playing;
        // 160x120 is what the running video output reports for clip_long.mp4.
        QCOMPARE(p.video.width(), 160u);
        QCOMPARE(p.video.height(), 120u);
    }

    void pictureSizeComesFromTheTracksWithoutAVideoOutput() {
        TestPlayerObject p;
        QCOMPARE(p.addClip("clip_1s.mp4"), 0);
        // Current but never played: no video output, the media not parsed.
        p.playlist.setCurrentItem(0);
        QVERIFY(p.holdsItem(0));
        QVERIFY(!p.input.hasVout());
        // With no video output, 320x240 can only come from clip_1s.mp4's tracks.
        QCOMPARE(p.video.width(), 320u);
        QCOMPARE(p.video.height(), 240u);
    }

    // A player with no clip has neither an output nor tracks, so both sizes read 0.
    void pictureSizeWithoutMediaIsZero() {
        TestPlayerObject p;
        QCOMPARE(p.video.width(), 0u);
        QCOMPARE(p.video.height(), 0u);
    }

    void videoTracksAreSelectedByPositionInLibvlcsList() {
        TestPlayerObject p;
        QVERIFY(startClip(p, "clip_long.mp4"));
        libvlc_media_player_t* mp = p.mediaPlayer();
        // One video track, and libVLC's "Disable" entry before it.
        QTRY_COMPARE_WITH_TIMEOUT(p.video.count(), 2u, kTimeoutMs);
        // The object's count is libVLC's own count, with the Disable entry included.
        QCOMPARE(p.video.count(), uint(libvlc_video_get_track_count(mp)));
        // Position 1 is the real track, since position 0 is Disable.
        QTRY_COMPARE_WITH_TIMEOUT(p.video.track(), 1, kTimeoutMs);
        // Negative positions are ignored.
        QVERIFY(p.video.setProperty("track", -1));
        // The write through the meta-object still succeeds, but the selection stays at 1.
        QCOMPARE(p.video.track(), 1);
        // Past the end of the list: libVLC gets id -1 and shows no video.
        p.video.setTrack(5);
        // Checked on libVLC's side as well as on the object.
        QTRY_COMPARE_WITH_TIMEOUT(libvlc_video_get_track(mp), -1, kTimeoutMs);
        QCOMPARE(p.video.track(), -1);
        p.video.setTrack(1);
        QTRY_COMPARE_WITH_TIMEOUT(p.video.track(), 1, kTimeoutMs);
    }

    void subObjectsAreTheSameEveryTime() {
        TestPlayerObject& p = *m_playing;
        // Each property read returns a QVariant holding the pointer, and value<T*>() extracts it;
        // a second read must give the same object.
        QObject* marquee = p.video.property("marquee").value<QmlAvMarquee*>();
        QObject* logo = p.video.property("logo").value<QmlAvLogo*>();
        QObject* deinterlace = p.video.property("deinterlace").value<QmlAvDeinterlace*>();
        QVERIFY(marquee && logo && deinterlace);
        QCOMPARE(p.video.property("marquee").value<QmlAvMarquee*>(), marquee);
        QCOMPARE(p.video.property("logo").value<QmlAvLogo*>(), logo);
        QCOMPARE(p.video.property("deinterlace").value<QmlAvDeinterlace*>(), deinterlace);
    }

    void positionNumbersReadAsNames_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        // Indexed by number. Names are sums of left 1, right 2, top 4 and bottom 8, as in top-left
        // 5 = 4 + 1. The entries for 3 and 7, which would combine left with right, are empty.
        const char* const names[] = {"center", "left",        "right",       "",
                                     "top",    "top-left",    "top-right",   "",
                                     "bottom", "bottom-left", "bottom-right"};
        for (int number = 0; number <= 10; ++number)
            QTest::addRow("%d", number) << number << QString::fromLatin1(names[number]);
        // Numbers outside 0 to 10 read as an empty name.
        QTest::newRow("-1") << -1 << QString();
        QTest::newRow("11") << 11 << QString();
        QTest::newRow("16") << 16 << QString();
    }

    void positionNumbersReadAsNames() {
        QFETCH(int, number);
        QFETCH(QString, name);
        TestPlayerObject& p = *m_playing;
        libvlc_media_player_t* mp = p.mediaPlayer();
        // Written straight to libVLC on the shared playing player, bypassing the objects, so only
        // their getters are under test.
        libvlc_video_set_marquee_int(mp, libvlc_marquee_Position, number);
        libvlc_video_set_logo_int(mp, libvlc_logo_position, number);
        QCOMPARE(p.video.marquee()->position(), name);
        QCOMPARE(p.video.logo()->position(), name);
    }

    void positionNamesWriteNumbers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::newRow("center") << "center" << 0;
        QTest::newRow("left") << "left" << 1;
        QTest::newRow("right") << "right" << 2;
        QTest::newRow("top") << "top" << 4;
        QTest::newRow("top-left") << "top-left" << 5;
        QTest::newRow("top-right") << "top-right" << 6;
        QTest::newRow("bottom") << "bottom" << 8;
        QTest::newRow("bottom-left") << "bottom-left" << 9;
        QTest::newRow("bottom-right") << "bottom-right" << 10;
        // Names compare exactly; anything else is written as -1.
        QTest::newRow("Top") << "Top" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("padded") << " top" << -1;
        QTest::newRow("number") << "4" << -1;
    }

    void positionNamesWriteNumbers() {
        QFETCH(QString, name);
        QFETCH(int, number);
        TestPlayerObject& p = *m_playing;
        libvlc_media_player_t* mp = p.mediaPlayer();
        // Starts from 3, which no name writes, so a name that wrote nothing would leave 3 and fail
        // even where -1 is expected.
        libvlc_video_set_marquee_int(mp, libvlc_marquee_Position, 3);
        libvlc_video_set_logo_int(mp, libvlc_logo_position, 3);
        QVERIFY(p.video.marquee()->setProperty("position", name));
        QVERIFY(p.video.logo()->setProperty("position", name));
        // Read back from libVLC, not from the objects.
        QCOMPARE(libvlc_video_get_marquee_int(mp, libvlc_marquee_Position), number);
        QCOMPARE(libvlc_video_get_logo_int(mp, libvlc_logo_position), number);
    }

    // White text and a white picture drawn over a black clip.
    void overlaysDrawOnThePictureWhileEnabled() {
        TestPlayerObject p;
        // Repeated, so that it keeps playing however slow the machine is.
        QCOMPARE(p.playlist.addWithOptions(mediaUrl("black_10s.mp4"), {":input-repeat=1000"}), 0);
        QVERIFY(p.playlist.playItem(0));
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == libvlc_Playing && p.sink.displayedFrames() > 0,
                                 kTimeoutMs);
        libvlc_media_player_t* mp = p.mediaPlayer();
        // The black clip's brightest pixel must be measured below 40 before any overlay is on; the
        // same bound later shows that an overlay is gone.
        QTRY_VERIFY_WITH_TIMEOUT(p.sink.lastMaxLuma() >= 0 && p.sink.lastMaxLuma() < 40,
                                 kTimeoutMs);

        QmlAvMarquee& marquee = *p.video.marquee();
        // Large, white, fully opaque and centred, so drawn text pushes the brightest pixel above
        // 200.
        marquee.setText("KOVRA");
        marquee.setSize(48);
        marquee.setColor(0xffffff);
        marquee.setOpacity(255);
        marquee.setPosition("center");
        marquee.enable();
        // The enable flag is already set in libVLC when enable() returns; only the pixels need
        // polling.
        QCOMPARE(libvlc_video_get_marquee_int(mp, libvlc_marquee_Enable), 1);
        QTRY_VERIFY_WITH_TIMEOUT(p.sink.lastMaxLuma() > 200, kTimeoutMs);
        marquee.disable();
        QCOMPARE(libvlc_video_get_marquee_int(mp, libvlc_marquee_Enable), 0);
        QTRY_VERIFY_WITH_TIMEOUT(p.sink.lastMaxLuma() < 40, kTimeoutMs);

        QmlAvLogo& logo = *p.video.logo();
        // The logo picture is given by its full path from the test media.
        logo.file(QString::fromStdString(media_path("logo.png")));
        logo.setOpacity(255);
        logo.setPosition("top-left");
        logo.enable();
        QCOMPARE(libvlc_video_get_logo_int(mp, libvlc_logo_enable), 1);
        QTRY_VERIFY_WITH_TIMEOUT(p.sink.lastMaxLuma() > 200, kTimeoutMs);
        logo.disable();
        QCOMPARE(libvlc_video_get_logo_int(mp, libvlc_logo_enable), 0);
        QTRY_VERIFY_WITH_TIMEOUT(p.sink.lastMaxLuma() < 40, kTimeoutMs);
    }
};

}  // namespace kovra::test

// Runs the slots under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(kovra::test::VideoObjectTest)
#include "video_object_test.moc"
