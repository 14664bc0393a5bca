// The input and deinterlace objects on real libVLC: what the input reports
// while a clip plays, time writes truncated toward zero, writes that cannot
// be converted kept away from libVLC, and deinterlacing switched on and off.
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "QmlAvNumbers.h"
#include "player_object_fixture.h"

namespace kovra::test {

class InputObjectTest : public QObject {
    Q_OBJECT

private:
    // Plays a clip until frames arrive, then pauses it.
    static bool startPaused(TestPlayerObject& p, const QString& name) {
        if (p.addClip(name) != 0 || !p.playlist.playItem(0)) return false;
        if (!waitFor([&] { return p.state() == libvlc_Playing && p.sink.displayedFrames() > 0; }))
            return false;
        p.playlist.pause();
        return waitFor([&] { return p.state() == libvlc_Paused; });
    }

    // libVLC's mp4 reader logs these lines for every seek it carries out: the
    // target, then how it seeks. The seek is logged whole once both show.
    static bool seekedTo(const LibvlcLogCapture& log, qint64 milliseconds) {
        const QString target = QString("elst (0) gives %1ms (movie)").arg(milliseconds);
        bool targetSeen = false;
        for (const QString& line : log.lines()) {
            if (line.startsWith(target))
                targetSeen = true;
            else if (targetSeen && line.startsWith("seeking with"))
                return true;
        }
        return false;
    }

    // The chapters libVLC's input reports switching to, in order.
    class ChapterChanges {
    public:
        explicit ChapterChanges(libvlc_media_player_t* mp)
            : m_events(libvlc_media_player_event_manager(mp)) {
            libvlc_event_attach(m_events, libvlc_MediaPlayerChapterChanged, &onChange, this);
        }
        ~ChapterChanges() {
            libvlc_event_detach(m_events, libvlc_MediaPlayerChapterChanged, &onChange, this);
        }
        QList<int> reported() const {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_reported;
        }

    private:
        static void onChange(const libvlc_event_t* event, void* self) {
            auto* changes = static_cast<ChapterChanges*>(self);
            std::lock_guard<std::mutex> lock(changes->m_mutex);
            changes->m_reported.append(event->u.media_player_chapter_changed.new_chapter);
        }

        libvlc_event_manager_t* m_events;
        mutable std::mutex m_mutex;
        QList<int> m_reported;  // guarded by m_mutex
    };

private slots:
    void initTestCase() {
        configurePlayback();
        // Every row makes its own player.
        keepLibvlcPluginsLoaded();
    }

    void reportsThePlayingInput() {
        TestPlayerObject p;
        QCOMPARE(p.addClip("clip_long.mp4"), 0);
        QVERIFY(p.playlist.playItem(0));
        QTRY_VERIFY_WITH_TIMEOUT(p.sink.displayedFrames() > 0, kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(p.input.state(), uint(libvlc_Playing), kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(p.input.length(), 30000.0, kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(p.input.fps(), 25.0, kTimeoutMs);
        QVERIFY(p.input.hasVout());
        QTRY_VERIFY_WITH_TIMEOUT(p.input.time() > 0 && p.input.position() > 0, kTimeoutMs);

        p.playlist.stop();
        QTRY_COMPARE_WITH_TIMEOUT(p.input.state(), uint(libvlc_Stopped), kTimeoutMs);
        // Without an input libVLC reports -1 for the length: it reads 0.
        QCOMPARE(libvlc_media_player_get_length(p.mediaPlayer()), libvlc_time_t(-1));
        QCOMPARE(p.input.length(), 0.0);
        QCOMPARE(p.input.time(), 0.0);
        QVERIFY(!p.input.hasVout());
    }

    void timeWritesTruncateTowardZero_data() {
        QTest::addColumn<double>("written");
        QTest::addColumn<qint64>("milliseconds");
        QTest::newRow("1500.9") << 1500.9 << qint64(1500);
        QTest::newRow("2999.999") << 2999.999 << qint64(2999);
        QTest::newRow("-0.9") << -0.9 << qint64(0);
        QTest::newRow("7000") << 7000.0 << qint64(7000);
    }

    void timeWritesTruncateTowardZero() {
        QFETCH(double, written);
        QFETCH(qint64, milliseconds);
        TestPlayerObject p;
        QVERIFY(startPaused(p, "clip_long.mp4"));
        LibvlcLogCapture log(p.instance());
        // Away from the target first, so that reaching it shows the write;
        // each seek is waited for until libVLC's reader has carried it out.
        p.input.setTime(20000);
        QTRY_VERIFY_WITH_TIMEOUT(seekedTo(log, 20000), kTimeoutMs);
        QVERIFY(p.input.setProperty("time", written));
        QTRY_VERIFY_WITH_TIMEOUT(seekedTo(log, milliseconds), kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(p.input.time(), double(milliseconds), kTimeoutMs);
    }

    void titlesAndChaptersOfAChapteredClip() {
        TestPlayerObject p;
        QCOMPARE(p.addClip("chapters.mkv"), 0);
        QVERIFY(p.playlist.playItem(0));
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == libvlc_Playing && p.sink.displayedFrames() > 0,
                                 kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(p.input.chapterCount(), 3u, kTimeoutMs);
        QCOMPARE(p.input.titleCount(), 1u);
        QCOMPARE(p.input.title(), 0);
        QCOMPARE(p.input.chapter(), 0);
        const ChapterChanges changes(p.mediaPlayer());

        // A chapter written is where playing goes on: from its start. Going
        // back is what shows it: playing alone only moves forward (and never
        // reaches the next 100 s chapter while a test waits).
        const double chapterLength = 100000;
        auto playingIn = [&p, chapterLength](int chapter) {
            return p.input.time() >= chapter * chapterLength &&
                   p.input.time() < (chapter + 1) * chapterLength;
        };
        auto where = [&p, &changes] {
            QStringList reported;
            for (int chapter : changes.reported()) reported << QString::number(chapter);
            return QString("time %1, chapter %2, reported %3")
                .arg(p.input.time())
                .arg(p.input.chapter())
                .arg(reported.join(' '));
        };
        // Reached once playing goes on in the chapter for a second: while a
        // seek is carried out on a busy machine, the position read can show
        // the new chapter for a moment and then the old one again, and the
        // next and previous chapters count from where playing really is.
        auto playsIn = [&](int chapter, auto&& shown) {
            auto in = [&] { return playingIn(chapter) && shown(); };
            if (!QTest::qWaitFor(in, kTimeoutMs)) return false;
            const double reached = p.input.time();
            return QTest::qWaitFor([&] { return in() && p.input.time() >= reached + 1000; },
                                   kTimeoutMs);
        };
        // A chapter written is read back as it is.
        auto written = [&](int chapter) {
            return playsIn(chapter, [&] { return p.input.chapter() == chapter; });
        };
        // The next and previous chapters are checked by what libVLC's input
        // reports switching to, not by the chapter read back: libVLC hands
        // the switch to its input thread and then moves the chapter by one
        // from the caller's thread. Under load the input thread has already
        // switched and set the chapter, so it is moved once more and reads
        // one too far until playing reaches the next chapter. A chapter is
        // reached once all reported since `before` name it and playing goes
        // on in it.
        auto reportedSince = [&](int before, int chapter) {
            return playsIn(chapter, [&] {
                const QList<int> since = changes.reported().mid(before);
                return !since.isEmpty() &&
                       std::all_of(since.begin(), since.end(),
                                   [chapter](int reported) { return reported == chapter; });
            });
        };
        QVERIFY(p.input.setProperty("chapter", 2));
        QVERIFY2(written(2), qPrintable(where()));
        QVERIFY(p.input.setProperty("chapter", 0));
        QVERIFY2(written(0), qPrintable(where()));
        int before = changes.reported().size();
        p.input.nextChapter();
        QVERIFY2(reportedSince(before, 1), qPrintable(where()));

        // libVLC steps back only within the first seconds of play in a
        // chapter; later it starts the same chapter again. Paused half a
        // second into chapter 1, play stays there however long this thread
        // is held off before the step. The seek reports chapter 1 itself, so
        // the step's reports are counted from after that one.
        p.playlist.pause();
        QTRY_COMPARE_WITH_TIMEOUT(p.state(), libvlc_Paused, kTimeoutMs);
        before = changes.reported().size();
        p.input.setTime(chapterLength + 500);
        QTRY_VERIFY2_WITH_TIMEOUT(changes.reported().mid(before) == QList<int>{1},
                                  qPrintable(where()), kTimeoutMs);
        before = changes.reported().size();
        p.input.prevChapter();
        p.playlist.play();
        QVERIFY2(reportedSince(before, 0), qPrintable(where()));
    }

    // A seek that reached libVLC shows in its log before a later one does.
    void unconvertibleSeeksNeverReachLibvlc_data() {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<double>("written");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("time NaN") << QByteArray("time") << nan;
        QTest::newRow("time +inf") << QByteArray("time") << inf;
        QTest::newRow("time -inf") << QByteArray("time") << -inf;
        QTest::newRow("time 2^63") << QByteArray("time") << 9223372036854775808.0;
        QTest::newRow("time -1e19") << QByteArray("time") << -1e19;
        QTest::newRow("position NaN") << QByteArray("position") << nan;
        QTest::newRow("position +inf") << QByteArray("position") << inf;
        QTest::newRow("position -inf") << QByteArray("position") << -inf;
        QTest::newRow("position 1e39") << QByteArray("position") << 1e39;
        QTest::newRow("position -0.1") << QByteArray("position") << -0.1;
        QTest::newRow("position 1.5") << QByteArray("position") << 1.5;
    }

    void unconvertibleSeeksNeverReachLibvlc() {
        QFETCH(QByteArray, property);
        QFETCH(double, written);
        TestPlayerObject p;
        QVERIFY(startPaused(p, "clip_long.mp4"));
        LibvlcLogCapture log(p.instance());
        QVERIFY(p.input.setProperty(property.constData(), written));
        // A seek of the other kind follows: libVLC merges consecutive seeks of
        // one kind, but carries out both of these in order.
        if (property == "time")
            p.input.setPosition(0.2);
        else
            p.input.setTime(6000);
        QTRY_VERIFY_WITH_TIMEOUT(seekedTo(log, 6000), kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(p.input.time(), 6000.0, kTimeoutMs);
        QCOMPARE(log.seeks(), 1);
    }

    void unconvertibleRatesAreIgnored_data() {
        QTest::addColumn<double>("written");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("1e39") << 1e39;
        QTest::newRow("-1e39") << -1e39;
    }

    void unconvertibleRatesAreIgnored() {
        QFETCH(double, written);
        TestPlayerObject p;
        QVERIFY(startPaused(p, "clip_long.mp4"));
        p.input.setRate(1.5);
        QCOMPARE(p.input.rate(), 1.5);
        QVERIFY(p.input.setProperty("rate", written));
        QCOMPARE(libvlc_media_player_get_rate(p.mediaPlayer()), 1.5f);
    }

    void numberConversions_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("toInt64");
        QTest::addColumn<qint64>("asInt64");
        QTest::addColumn<bool>("toFloat");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const double floatMax = std::numeric_limits<float>::max();
        QTest::newRow("zero") << 0.0 << true << qint64(0) << true;
        QTest::newRow("-0.9") << -0.9 << true << qint64(0) << true;
        QTest::newRow("1500.9") << 1500.9 << true << qint64(1500) << true;
        QTest::newRow("-1500.9") << -1500.9 << true << qint64(-1500) << true;
        QTest::newRow("-2^63") << -9223372036854775808.0 << true
                               << std::numeric_limits<qint64>::min() << true;
        QTest::newRow("2^63") << 9223372036854775808.0 << false << qint64(0) << true;
        QTest::newRow("below -2^63") << -9223372036854777856.0 << false << qint64(0) << true;
        QTest::newRow("largest float") << floatMax << false << qint64(0) << true;
        QTest::newRow("beyond float") << 1e39 << false << qint64(0) << false;
        QTest::newRow("NaN") << nan << false << qint64(0) << false;
        QTest::newRow("+inf") << inf << false << qint64(0) << false;
        QTest::newRow("-inf") << -inf << false << qint64(0) << false;
    }

    void numberConversions() {
        QFETCH(double, value);
        QFETCH(bool, toInt64);
        QFETCH(qint64, asInt64);
        QFETCH(bool, toFloat);
        int64_t integer = 42;
        QCOMPARE(QmlAvNumbers::toInt64(value, &integer), toInt64);
        if (toInt64) QCOMPARE(qint64(integer), asInt64);
        float single = 0.0f;
        QCOMPARE(QmlAvNumbers::toFloat(value, &single), toFloat);
    }

    void hueRoundsToTheNearestInteger_data() {
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("rounded");
        QTest::newRow("44.6") << 44.6f << 45;
        QTest::newRow("-44.6") << -44.6f << -45;
        QTest::newRow("0.4") << 0.4f << 0;
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0;
        QTest::newRow("huge") << 1e20f << std::numeric_limits<int>::max();
        QTest::newRow("-huge") << -1e20f << std::numeric_limits<int>::min();
    }

    void hueRoundsToTheNearestInteger() {
        QFETCH(float, value);
        QFETCH(int, rounded);
        QCOMPARE(QmlAvNumbers::roundToInt(value), rounded);
    }

    void deinterlaceSwitchesOnAndOff() {
        TestPlayerObject p;
        // Rows alternate white and black until the fields are blended.
        QCOMPARE(p.addClip("stripes.mp4"), 0);
        QVERIFY(p.playlist.playItem(0));
        QTRY_VERIFY_WITH_TIMEOUT(p.sink.lastRowPairDifference() > 100, kTimeoutMs);

        p.video.deinterlace()->enable("blend");
        QTRY_VERIFY_WITH_TIMEOUT(p.sink.lastRowPairDifference() < 20, kTimeoutMs);
        p.video.deinterlace()->disable();
        QTRY_VERIFY_WITH_TIMEOUT(p.sink.lastRowPairDifference() > 100, kTimeoutMs);
        // Harmless a second time; on again afterwards.
        p.video.deinterlace()->disable();
        p.video.deinterlace()->enable("blend");
        QTRY_VERIFY_WITH_TIMEOUT(p.sink.lastRowPairDifference() < 20, kTimeoutMs);
        QCOMPARE(p.state(), libvlc_Playing);
    }
};

}  // namespace kovra::test

QTEST_GUILESS_MAIN(kovra::test::InputObjectTest)
#include "input_object_test.moc"
