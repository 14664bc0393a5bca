// The audio object on real libVLC: change signals once per write, writes from
// inside a handler, tracks named and selected by position in libVLC's own
// list, delays in milliseconds.
#include <QtTest>
#include <functional>

#include "player_object_fixture.h"

namespace kovra::test {

class AudioObjectTest : public QObject {
    Q_OBJECT

private:
    // Plays a clip until libVLC reports its tracks and has an audio output;
    // repeated, so that it keeps playing however slow the machine is.
    static bool startClip(TestPlayerObject& p, const QString& name) {
        if (p.playlist.addWithOptions(mediaUrl(name), {":input-repeat=1000"}) != 0 ||
            !p.playlist.playItem(0))
            return false;
        return waitFor([&] {
            return p.state() == libvlc_Playing && p.audio.count() > 0 && p.audio.channel() > 0;
        });
    }

    // The entries of libVLC's audio track list, read from libVLC itself.
    static QStringList libvlcTrackNames(libvlc_media_player_t* mp) {
        QStringList names;
        libvlc_track_description_t* list = libvlc_audio_get_track_description(mp);
        for (auto* entry = list; entry; entry = entry->p_next)
            names << QString::fromUtf8(entry->psz_name ? entry->psz_name : "");
        libvlc_track_description_list_release(list);
        return names;
    }

private slots:
    void initTestCase() {
        configurePlayback();
        // Every row makes its own player.
        keepLibvlcPluginsLoaded();
    }

    void volumeAndMuteSignalOncePerWriteEvenWhenUnchanged() {
        TestPlayerObject p;
        QVERIFY(startClip(p, "clip_long.mp4"));
        QSignalSpy muteSpy(&p.audio, &QmlAvAudio::muteChanged);
        QSignalSpy volumeSpy(&p.audio, &QmlAvAudio::volumeChanged);

        p.audio.setVolume(55);
        QCOMPARE(volumeSpy.count(), 1);
        QVERIFY(p.audio.setProperty("volume", 55u));
        QCOMPARE(volumeSpy.count(), 2);
        // libVLC's output reports the new volume a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(p.audio.volume(), 55u, kTimeoutMs);

        p.audio.setMute(true);
        QCOMPARE(muteSpy.count(), 1);
        QVERIFY(p.audio.setProperty("mute", true));
        QCOMPARE(muteSpy.count(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(p.audio.mute(), kTimeoutMs);
        p.audio.toggleMute();
        QCOMPARE(muteSpy.count(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!p.audio.mute(), kTimeoutMs);
        QCOMPARE(volumeSpy.count(), 2);
    }

    void writesFromAHandlerNestAndReachEveryListener() {
        TestPlayerObject p;
        QVERIFY(startClip(p, "clip_long.mp4"));
        // A second object on the same player: the wrapper notifies both.
        QmlAvAudio other(p.player());
        QSignalSpy otherMute(&other, &QmlAvAudio::muteChanged);
        QSignalSpy otherVolume(&other, &QmlAvAudio::volumeChanged);

        QStringList order;
        bool inHandler = false;
        connect(&p.audio, &QmlAvAudio::muteChanged, this, [&] { order << "mute"; });
        connect(&p.audio, &QmlAvAudio::volumeChanged, this, [&] {
            order << "volume";
            if (inHandler) return;
            inHandler = true;
            p.audio.setMute(true);
            p.audio.setVolume(30);
            inHandler = false;
        });

        p.audio.setVolume(60);
        QCOMPARE(order, (QStringList{"volume", "mute", "volume"}));
        QCOMPARE(otherVolume.count(), 2);
        QCOMPARE(otherMute.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(p.audio.volume(), 30u, kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(p.audio.mute(), kTimeoutMs);
    }

    void tracksComeFromLibvlcsListWithItsDisableEntry() {
        TestPlayerObject p;
        QVERIFY(startClip(p, "tracks.mp4"));
        libvlc_media_player_t* mp = p.mediaPlayer();
        // Two audio tracks in the file; libVLC lists "Disable" as well.
        QTRY_COMPARE_WITH_TIMEOUT(p.audio.count(), 3u, kTimeoutMs);
        const QStringList names = libvlcTrackNames(mp);
        QCOMPARE(uint(names.size()), p.audio.count());
        for (int i = 0; i < names.size(); ++i) QCOMPARE(p.audio.description(uint(i)), names[i]);
        QCOMPARE(p.audio.description(p.audio.count()), QString());
        QCOMPARE(p.audio.description(0xffffffffu), QString());
        QVERIFY(names[1] != names[2]);

        QTRY_COMPARE_WITH_TIMEOUT(p.audio.track(), 1, kTimeoutMs);
        libvlc_track_description_t* list = libvlc_audio_get_track_description(mp);
        QVERIFY(list && list->p_next && list->p_next->p_next);
        const int firstTrackId = list->p_next->i_id;
        const int secondTrackId = list->p_next->p_next->i_id;
        libvlc_track_description_list_release(list);
        // Each write waits for its own selection: libVLC confirms selections
        // late, and may confirm the one before in between.
        auto selects = [&](int position, int id) {
            return giveUntilHeld([&] { p.audio.setTrack(position); },
                                 [&] {
                                     return p.audio.track() == (id < 0 ? -1 : position) &&
                                            libvlc_audio_get_track(mp) == id;
                                 });
        };
        QVERIFY(selects(2, secondTrackId));

        // Negative positions are ignored.
        QVERIFY(p.audio.setProperty("track", -1));
        QCOMPARE(p.audio.track(), 2);
        QVERIFY(selects(1, firstTrackId));
        // Position 0 is "Disable": libVLC then reports no track.
        QVERIFY(selects(0, -1));
    }

    void delayIsMillisecondsHereAndMicrosecondsInLibvlc() {
        TestPlayerObject p;
        QVERIFY(startClip(p, "clip_long.mp4"));
        libvlc_media_player_t* mp = p.mediaPlayer();
        // Each row waits for its own value: libVLC confirms delays late.
        struct Row {
            std::function<void()> give;
            int64_t microseconds;
            int milliseconds;
        };
        const Row rows[] = {
            {[&] { p.audio.setDelay(250); }, 250000, 250},
            // Beyond 32 bits once in microseconds.
            {[&] { p.audio.setDelay(-3000000); }, -3000000000, -3000000},
            // Truncated toward zero.
            {[&] { libvlc_audio_set_delay(mp, -1999); }, -1999, -1},
            {[&] { libvlc_audio_set_delay(mp, 1999); }, 1999, 1},
        };
        for (const Row& row : rows) {
            const bool held = giveUntilHeld(row.give, [&] {
                return libvlc_audio_get_delay(mp) == row.microseconds &&
                       p.audio.delay() == row.milliseconds;
            });
            QVERIFY2(held, qPrintable(QString("libVLC %1 us, object %2 ms, expected %3 ms")
                                          .arg(libvlc_audio_get_delay(mp))
                                          .arg(p.audio.delay())
                                          .arg(row.milliseconds)));
        }
    }

    void channelModesReachLibvlc_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("ReverseStereo") << int(QmlAvAudio::ReverseStereo);
        QTest::newRow("Left") << int(QmlAvAudio::Left);
        QTest::newRow("Right") << int(QmlAvAudio::Right);
        QTest::newRow("Stereo") << int(QmlAvAudio::Stereo);
    }

    void channelModesReachLibvlc() {
        QFETCH(int, mode);
        TestPlayerObject p;
        QVERIFY(startClip(p, "clip_long.mp4"));
        p.audio.setChannel(QmlAvAudio::Output(mode));
        QCOMPARE(libvlc_audio_get_channel(p.mediaPlayer()), mode);
        QCOMPARE(int(p.audio.channel()), mode);
    }
};

}  // namespace kovra::test

QTEST_GUILESS_MAIN(kovra::test::AudioObjectTest)
#include "audio_object_test.moc"
