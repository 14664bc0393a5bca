// Every property of the input, video, audio, marquee and logo objects,
// through the meta-object as QML reaches them: what is written reads back on
// a paused clip, and a player without a libVLC media player reads its
// defaults and ignores writes.
#include <QtTest>
#include <memory>

#include "player_object_fixture.h"

namespace kovra::test {

// Each data row is one property: the first test writes it on a paused clip and polls until it
// reads back, the second reads and writes it on the closed player, and a last slot calls methods
// on the closed player and checks that nothing changed.
class PropertyTableTest : public QObject {
    Q_OBJECT

private:
    // Maps the object column of the data tables to a target. Marquee and logo are reached through
    // the video object's accessors, and any other name gives nullptr, which fails the row at
    // QVERIFY(target).
    static QObject* objectNamed(TestPlayerObject& player, const QString& name) {
        if (name == "input") return &player.input;
        if (name == "video") return &player.video;
        if (name == "audio") return &player.audio;
        if (name == "marquee") return player.video.marquee();
        if (name == "logo") return player.video.logo();
        return nullptr;
    }

    // Numbers compare within the tolerance; everything else exactly.
    static bool matches(const QVariant& actual, const QVariant& expected, double tolerance) {
        // The expected value's type picks the comparison. A string literal in the table becomes a
        // QString variant, so "16:9" compares as text, and mute compares as a bool.
        if (expected.type() == QVariant::String) return actual.toString() == expected.toString();
        if (expected.type() == QVariant::Bool) return actual.toBool() == expected.toBool();
        return qAbs(actual.toDouble() - expected.toDouble()) <= tolerance;
    }

    // Shared by every write row in table order, so a property written twice, such as mute true
    // then false, starts from the earlier write before its own.
    std::unique_ptr<TestPlayerObject> m_paused;
    // Built with Start::Closed; the closed-player slots expect it to have no libVLC media player.
    std::unique_ptr<TestPlayerObject> m_closed;

private slots:
    void initTestCase() {
        configurePlayback();
        m_closed = std::make_unique<TestPlayerObject>(TestPlayerObject::Start::Closed);
        m_paused = std::make_unique<TestPlayerObject>();
        TestPlayerObject& p = *m_paused;
        QCOMPARE(p.addClip("clip_long.mp4"), 0);
        QVERIFY(p.playlist.playItem(0));
        // Video and audio outputs exist: frames arrive and a channel mode is set.
        QTRY_VERIFY_WITH_TIMEOUT(
            p.state() == libvlc_Playing && p.sink.displayedFrames() > 0 && p.audio.channel() > 0,
            kTimeoutMs);
        // Paused before any row runs, so the time and position that rows write are not moved on by
        // playback before they are read back.
        p.playlist.pause();
        QTRY_COMPARE_WITH_TIMEOUT(p.state(), libvlc_Paused, kTimeoutMs);
    }

    void cleanupTestCase() {
        m_paused.reset();
        m_closed.reset();
    }

    // Tolerance is set per row; only input.position allows 0.01, and every other row must read
    // back exactly.
    void writtenValuesReadBackOnAPausedClip_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<double>("tolerance");

        struct Row {
            const char* object;
            const char* property;
            QVariant written;
            QVariant expected;
            double tolerance;
        };
        // Text with characters outside ASCII and Latin-1, so any lossy conversion on the way to
        // libVLC or back fails the marquee text row.
        const QString text = QString::fromUtf8("Kovra – ünï 标题");
        const Row rows[] = {
            // Seeks are exact on this clip while paused.
            {"input", "time", 12000.0, 12000.0, 0.0},
            {"input", "position", 0.5, 0.5, 0.01},
            {"input", "rate", 2.0, 2.0, 0.0},
            // Titles and chapters: input_object_test, on a clip that has them.
            {"video", "aspectRatio", "16:9", "16:9", 0.0},
            {"video", "crop", "100x80+10+10", "100x80+10+10", 0.0},
            {"video", "contrast", 1.5f, 1.5f, 0.0},
            {"video", "brightness", 0.75f, 0.75f, 0.0},
            {"video", "hue", 45, 45, 0.0},
            {"video", "hue", -90, -90, 0.0},
            {"video", "saturation", 2.0f, 2.0f, 0.0},
            {"video", "gamma", 1.25f, 1.25f, 0.0},
            {"video", "teletext", 200, 200, 0.0},
            {"audio", "volume", 55u, 55u, 0.0},
            {"audio", "mute", true, true, 0.0},
            {"audio", "mute", false, false, 0.0},
            {"audio", "channel", 3, 3, 0.0},
            {"audio", "delay", 250, 250, 0.0},
            {"audio", "delay", -1500, -1500, 0.0},
            {"marquee", "text", text, text, 0.0},
            {"marquee", "color", 0xff0000u, 0xff0000u, 0.0},
            // libVLC's -1, carried bit for bit.
            {"marquee", "color", 0xffffffffu, 0xffffffffu, 0.0},
            {"marquee", "opacity", 128u, 128u, 0.0},
            {"marquee", "position", "top-right", "top-right", 0.0},
            {"marquee", "refresh", 500u, 500u, 0.0},
            {"marquee", "size", 24u, 24u, 0.0},
            {"marquee", "timeout", 5000u, 5000u, 0.0},
            {"marquee", "x", 10u, 10u, 0.0},
            {"marquee", "y", 20u, 20u, 0.0},
            {"logo", "position", "bottom-left", "bottom-left", 0.0},
            {"logo", "opacity", 200u, 200u, 0.0},
            {"logo", "delay", 500u, 500u, 0.0},
            {"logo", "repeat", 3, 3, 0.0},
            {"logo", "x", 5u, 5u, 0.0},
            {"logo", "y", 7u, 7u, 0.0},
        };
        for (const Row& row : rows) {
            // Row names carry the written value, which keeps the two hue, mute and delay rows
            // apart; 0xffffffffu prints as marquee.color=4294967295.
            QTest::addRow("%s.%s=%s", row.object, row.property, qPrintable(row.written.toString()))
                << QString::fromLatin1(row.object) << QByteArray(row.property) << row.written
                << row.expected << row.tolerance;
        }
    }

    void writtenValuesReadBackOnAPausedClip() {
        QFETCH(QString, object);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, written);
        QFETCH(QVariant, expected);
        QFETCH(double, tolerance);
        QObject* target = objectNamed(*m_paused, object);
        QVERIFY(target);
        // setProperty returns false when the meta-object has no such writable property or cannot
        // convert the variant, so a misspelled name fails here rather than at the read.
        QVERIFY(target->setProperty(property.constData(), written));
        // Polls until the read matches or kTimeoutMs passes; on failure the message is the last
        // value read, as a string.
        QTRY_VERIFY2_WITH_TIMEOUT(
            matches(target->property(property.constData()), expected, tolerance),
            qPrintable(target->property(property.constData()).toString()), kTimeoutMs);
    }

    void closedPlayerReadsDefaultsAndIgnoresWrites_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QVariant>("written");  // invalid for read-only properties

        struct Row {
            const char* object;
            const char* property;
            QVariant expected;
            QVariant written;
        };
        // Defaults of the closed player: -1 where a title, chapter, track or channel is unset, 1.0
        // for rate, contrast, brightness, saturation and gamma, and 0 or empty elsewhere.
        const Row rows[] = {
            {"input", "length", 0.0, {}},
            {"input", "fps", 0.0, {}},
            {"input", "hasVout", false, {}},
            {"input", "state", 0u, {}},
            {"input", "position", 0.0, 0.5},
            {"input", "time", 0.0, 1500.0},
            {"input", "rate", 1.0, 2.0},
            {"input", "titleCount", 0u, {}},
            {"input", "title", -1, 1},
            {"input", "chapterCount", 0u, {}},
            {"input", "chapter", -1, 1},
            {"video", "width", 0u, {}},
            {"video", "height", 0u, {}},
            {"video", "count", 0u, {}},
            {"video", "track", -1, 1},
            {"video", "aspectRatio", QString(), "16:9"},
            {"video", "crop", QString(), "100x80+10+10"},
            {"video", "contrast", 1.0f, 1.5f},
            {"video", "brightness", 1.0f, 1.5f},
            {"video", "hue", 0, 45},
            {"video", "saturation", 1.0f, 1.5f},
            {"video", "gamma", 1.0f, 1.5f},
            {"video", "teletext", 0, 100},
            {"audio", "count", 0u, {}},
            {"audio", "track", -1, 1},
            {"audio", "mute", false, true},
            {"audio", "volume", 0u, 55u},
            {"audio", "channel", -1, 3},
            {"audio", "delay", 0, 250},
            {"marquee", "text", QString(), "text"},
            {"marquee", "color", 0u, 0xff0000u},
            {"marquee", "opacity", 0u, 128u},
            {"marquee", "position", QString(), "top"},
            {"marquee", "refresh", 0u, 500u},
            {"marquee", "size", 0u, 24u},
            {"marquee", "timeout", 0u, 5000u},
            {"marquee", "x", 0u, 10u},
            {"marquee", "y", 0u, 20u},
            {"logo", "position", QString(), "top"},
            {"logo", "opacity", 0u, 200u},
            {"logo", "delay", 0u, 500u},
            {"logo", "repeat", 0, 3},
            {"logo", "x", 0u, 5u},
            {"logo", "y", 0u, 7u},
        };
        // Each property appears once in this table, so object.property alone names the row.
        for (const Row& row : rows) {
            QTest::addRow("%s.%s", row.object, row.property)
                << QString::fromLatin1(row.object) << QByteArray(row.property) << row.expected
                << row.written;
        }
    }

    void closedPlayerReadsDefaultsAndIgnoresWrites() {
        QFETCH(QString, object);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, expected);
        QFETCH(QVariant, written);
        QObject* target = objectNamed(*m_closed, object);
        QVERIFY(target);
        // The default must hold before any write, compared exactly.
        QVERIFY(matches(target->property(property.constData()), expected, 0.0));
        // Read-only rows stop after the read, since their written column is invalid.
        if (!written.isValid()) return;
        // The write itself must still succeed; only the value read afterwards shows that it was
        // ignored.
        QVERIFY(target->setProperty(property.constData(), written));
        QVERIFY(matches(target->property(property.constData()), expected, 0.0));
    }

    // Calls audio, input and video methods on the closed player. The spies show that no mute or
    // volume change is announced, and chapter and teletext still read their defaults afterwards.
    // The deinterlace, marquee and logo calls only have to return.
    void closedPlayerIgnoresMethods() {
        TestPlayerObject& p = *m_closed;
        QSignalSpy muteSpy(&p.audio, &QmlAvAudio::muteChanged);
        QSignalSpy volumeSpy(&p.audio, &QmlAvAudio::volumeChanged);
        p.audio.toggleMute();
        p.audio.setMute(true);
        p.audio.setVolume(30);
        QCOMPARE(muteSpy.count(), 0);
        QCOMPARE(volumeSpy.count(), 0);
        // With no media player, a track description is an empty string.
        QCOMPARE(p.audio.description(0), QString());
        p.input.prevChapter();
        p.input.nextChapter();
        p.video.toggleTeletext();
        p.video.deinterlace()->enable("blend");
        p.video.deinterlace()->disable();
        p.video.marquee()->enable();
        p.video.marquee()->disable();
        p.video.logo()->enable();
        p.video.logo()->file("logo.png");
        p.video.logo()->disable();
        QCOMPARE(p.input.chapter(), -1);
        QCOMPARE(p.video.teletext(), 0);
    }
};

}  // namespace kovra::test

// Runs the slots under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(kovra::test::PropertyTableTest)
#include "property_table_test.moc"
