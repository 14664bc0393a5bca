// Live channels on the player screen: the lookups go through the real bridge
// and the core's live lookup to a test live service on 127.0.0.1
// (KOVRA_CNTV_HOST), whose stream addresses point back at the same server, so
// that every stream fails or plays as the test asks.
#include <QtTest>
#include <memory>
#include <string>

#include "QmlAvPlayerProxy.h"
#include "screen_harness.h"
#include "screen_media.h"
#include "screen_test_main.h"
#include "test_media.h"
#include "test_media_server.h"

namespace kovra::test {
namespace {

const char* const kLivePath = "/api2/live.do";
const QString kCantPlay = QStringLiteral("Can't play this video! ");

}  // namespace

class LiveTest : public QObject {
    Q_OBJECT

private:
    TestMediaServer m_service;
    std::unique_ptr<ScreenHarness> m_h;

    size_t lookups() const {
        size_t n = 0;
        for (const std::string& target : m_service.requestTargets())
            n += target.rfind(kLivePath, 0) == 0 ? 1 : 0;
        return n;
    }

    std::string address(const std::string& path) const { return m_service.baseUrl() + path; }

    // A reply of the live service with these "hls_url" and "flv_url" addresses.
    std::string reply(const std::string& hls, const std::string& flv = std::string()) const {
        std::string body = "{\"ack\":\"yes\"";
        if (!hls.empty()) body += ",\"hls_url\":{\"hls1\":\"" + hls + "\"}";
        if (!flv.empty()) body += ",\"flv_url\":{\"flv1\":\"" + flv + "\"}";
        return body + "}";
    }

    // The toast is shown and then hidden again: any lookup or toast that a
    // failure could still cause has come by then.
    bool toastCameAndWent() {
        return waitFor([&] { return m_h->toast().count() >= 1; }) &&
               waitFor([&] { return !m_h->toast().showing(); });
    }

private slots:
    void initTestCase() {
        m_service.addPlaybackFile("good", media_path("clip_long.mp4"));
        m_service.start();
        qputenv("KOVRA_CNTV_HOST", QByteArray("127.0.0.1:") + QByteArray::number(m_service.port()));
        m_h = std::make_unique<ScreenHarness>();
        QVERIFY(m_h->show());
    }

    void init() {
        QVERIFY(m_h->resetScreen());
        m_service.clearRequests();
    }

    void cleanupTestCase() { m_h.reset(); }

    void playsTheFirstHlsAddress() {
        m_service.setRoute(kLivePath, 200,
                           reply(address("/localshare/v1/playback/good"), address("/nothing.flv")));
        m_h->callScreen("playCntvChannel", QStringLiteral("cctv1"));
        QVERIFY(m_h->screen()->isVisible());
        QVERIFY(waitFor([&] { return m_h->player()->state() == QmlAvPlayerProxy::Playing; }));
        QCOMPARE(lookups(), size_t(1));
        QCOMPARE(QString::fromStdString(m_service.requestTargets().at(0)),
                 QStringLiteral("/api2/live.do?channel=pa://cctv_p2p_hdcctv1"));
        QCOMPARE(m_h->player()->mrl(),
                 QString::fromStdString(address("/localshare/v1/playback/good")));
        QVERIFY(m_h->screen()->property("isLive").toBool());
        QCOMPARE(m_h->toast().count(), 0);
    }

    void failingStreamGivesSixLookupsThenOneToast() {
        m_service.setRoute(kLivePath, 200, reply(address("/localshare/v1/playback/gone")));
        m_h->callScreen("playCntvChannel", QStringLiteral("cctv5"));
        QVERIFY(toastCameAndWent());
        QCOMPARE(lookups(), size_t(6));
        QCOMPARE(m_h->toast().count(), 1);
        QCOMPARE(m_h->toast().lastText(), kCantPlay);
        QCOMPARE(m_h->screen()->property("retryCount").toInt(), -1);
        // The screen stays open, black, until the user closes it.
        QVERIFY(m_h->screen()->isVisible());
    }

    void lookupWithoutAnAddressShowsTheToastAtOnce_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::newRow("not JSON (empty text from the bridge)") << 200 << "<html>busy</html>";
        QTest::newRow("refused (ack no)") << 200 << "{\"ack\":\"no\"}";
        QTest::newRow("no address (PlaybackInfo null)") << 200 << "{\"ack\":\"yes\"}";
        QTest::newRow("flv only")
            << 200 << "{\"ack\":\"yes\",\"flv_url\":{\"a\":\"http://127.0.0.1:1/x.flv\"}}";
        QTest::newRow("hls audio only")
            << 200 << "{\"ack\":\"yes\",\"hls_url\":{\"a\":\"http://127.0.0.1:1/audio.m3u8\"}}";
        QTest::newRow("service error page") << 500 << "";
    }

    void lookupWithoutAnAddressShowsTheToastAtOnce() {
        QFETCH(int, status);
        QFETCH(QString, body);
        m_service.setRoute(kLivePath, status, body.toStdString());
        QSignalSpy mediaChanges(m_h->player(), &QmlAvPlayerProxy::mediaPlayerMediaChanged);
        const QString before = m_h->player()->mrl();
        m_h->callScreen("playCntvChannel", QStringLiteral("cctv2"));
        // At once: inside the call, before any playback event.
        QCOMPARE(m_h->toast().count(), 1);
        QCOMPARE(m_h->toast().lastText(), kCantPlay);
        QCOMPARE(lookups(), size_t(1));
        QVERIFY(toastCameAndWent());
        QCOMPARE(lookups(), size_t(1));
        QCOMPARE(m_h->toast().count(), 1);
        // Nothing was handed to the player.
        QCOMPARE(m_h->player()->mrl(), before);
        QCOMPARE(mediaChanges.count(), 0);
    }

    void closedScreenStartsNoLookup() {
        m_service.setRoute(kLivePath, 200, reply(address("/localshare/v1/playback/good")));
        m_h->callScreen("playCntvChannel", QStringLiteral("cctv1"));
        QVERIFY(waitFor([&] { return m_h->player()->state() == QmlAvPlayerProxy::Playing; }));
        m_h->callScreen("stopPlayingMedia");
        QVERIFY(!m_h->screen()->isVisible());
        QCOMPARE(lookups(), size_t(1));

        // A failure reported after the close: the player's error reaches the
        // closed screen, which neither looks up nor plays nor shows a message.
        QSignalSpy errors(m_h->player(), &QmlAvPlayerProxy::mediaPlayerEncounteredError);
        QObject* errorTimer = m_h->player()->findChild<QObject*>(QStringLiteral("errorTimer"));
        QVERIFY(errorTimer);
        m_h->player()->setProperty("mrl", mediaUrl("missing.mp4"));
        QVERIFY(waitFor([&] { return errors.count() >= 1; }));
        // The player's own skip a second later finds nothing to play either.
        QVERIFY(waitFor([&] { return !errorTimer->property("active").toBool(); }));
        QCOMPARE(lookups(), size_t(1));
        QCOMPARE(m_h->toast().count(), 0);
        QVERIFY(!m_h->screen()->isVisible());
        QVERIFY(m_h->player()->state() != QmlAvPlayerProxy::Playing);
    }
};

}  // namespace kovra::test

KOVRA_SCREEN_TEST_MAIN(kovra::test::LiveTest)

#include "live_test.moc"
