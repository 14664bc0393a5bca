// Position and time writes on both player types that no number can hold
// (NaN, infinities, beyond the target type) never reach libVLC: its log shows
// only the seek written after them.
#include <vlc/vlc.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>
#include <limits>
#include <memory>

#include "QmlAvConfig.h"
#include "QmlAvMediaListPlayer.h"
#include "QmlAvPlayer.h"
#include "playback_test_support.h"
#include "player_object_fixture.h"
#include "player_test_main.h"

namespace kovra::test {

class SeekWritesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        configurePlayback();
        // Every row makes its own player.
        keepLibvlcPluginsLoaded();
    }

    void unconvertibleWritesNeverReachLibvlc_data() {
        QTest::addColumn<bool>("mediaList");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<double>("written");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        for (bool mediaList : {false, true}) {
            const char* type = mediaList ? "AvMediaListPlayer" : "AvPlayer";
            const struct {
                const char* name;
                const char* property;
                double value;
            } rows[] = {
                {"time NaN", "time", nan},           {"time +inf", "time", inf},
                {"time -inf", "time", -inf},         {"time 2^63", "time", 9223372036854775808.0},
                {"position NaN", "position", nan},   {"position +inf", "position", inf},
                {"position -inf", "position", -inf}, {"position 1e39", "position", 1e39},
            };
            for (const auto& row : rows)
                QTest::addRow("%s %s", type, row.name)
                    << mediaList << QByteArray(row.property) << row.value;
        }
    }

    void unconvertibleWritesNeverReachLibvlc() {
        QFETCH(bool, mediaList);
        QFETCH(QByteArray, property);
        QFETCH(double, written);
        std::unique_ptr<QmlAvPlayerProxy> player;
        if (mediaList)
            player = std::make_unique<QmlAvMediaListPlayer>();
        else
            player = std::make_unique<QmlAvPlayer>();
        player->setMrl(mediaUrl(QStringLiteral("clip_long.mp4")));
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), QmlAvPlayerProxy::Playing, kTimeoutMs);
        player->pause();
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), QmlAvPlayerProxy::Paused, kTimeoutMs);

        // The player holds the shared instance; this borrows it for the log.
        QmlAvConfig& config = QmlAvConfig::instance();
        libvlc_instance_t* instance = config.acquireInstance();
        QVERIFY(instance);
        {
            LibvlcLogCapture log(instance);
            QVERIFY(player->setProperty(property.constData(), written));
            // A seek of the other kind follows; libVLC carries out both in order.
            if (property == "time")
                player->setPosition(0.2);
            else
                player->setTime(6000);
            QElapsedTimer sinceSeek;
            sinceSeek.start();
            QTRY_VERIFY_WITH_TIMEOUT(log.seeks() >= 1, kTimeoutMs);
            // A paused libVLC reports the time only while it refills after the
            // seek, which may end before its next report: playing on reports it
            // for sure. The first time that differs from the last one read
            // comes from the new place, moved on by at most the time since the
            // seek.
            const double last = player->time();
            player->play();
            QTRY_VERIFY_WITH_TIMEOUT(player->time() != last, kTimeoutMs);
            const double time = player->time();
            QVERIFY2(time > 6000.0 - 1500.0 &&
                         time < 6000.0 + 1500.0 + static_cast<double>(sinceSeek.elapsed()),
                     qPrintable(QString::number(time)));
            QCOMPARE(log.seeks(), 1);
        }
        config.releaseInstance(instance);
    }
};

}  // namespace kovra::test

KOVRA_PLAYER_TEST_MAIN(kovra::test::SeekWritesTest, QCoreApplication)

#include "seek_writes_test.moc"
