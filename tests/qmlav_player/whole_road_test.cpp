// The whole road: a QML scene whose AvPlayer plays a generated clip served
// over HTTP by the test media server on 127.0.0.1 into an AvVideoSurface, in
// a real window drawn with OpenGL. The clip has four solid quadrants (red,
// green, blue, white) and a moving pattern in the middle: the quadrants must
// show in their places up to the window's edges, the middle must move while
// playing and hold still while paused, and stopping must clear the picture.
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QUrl>
#include <QtTest>

#include "QmlAvModule.h"
#include "QmlAvPlayerProxy.h"
#include "QmlAvVideoSurface.h"
#include "gl_window_support.h"
#include "playback_test_support.h"
#include "player_test_main.h"
#include "test_media.h"
#include "test_media_server.h"

namespace kovra::test {
namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);

// The moving pattern of the clip, in the window's pixels (the clip and the
// window are both 640x360).
const QRect kMiddle(256, 144, 128, 72);

struct Probe {
    QPoint at;
    QColor colour;
};

// The middle of each quadrant and a point near each corner of the window:
// the corners show that the picture is the clip's visible 640x360, not
// libVLC's padded decoding size stretched over the window.
const Probe kQuadrants[] = {
    {{160, 90}, kRed},  {{480, 90}, kGreen},  {{160, 270}, kBlue}, {{480, 270}, kWhite},
    {{3, 3}, kRed},     {{636, 3}, kGreen},   {{3, 356}, kBlue},   {{636, 356}, kWhite},
    {{250, 175}, kRed}, {{390, 175}, kGreen}, {{250, 186}, kBlue}, {{390, 186}, kWhite},
};

bool showsQuadrants(const QImage& image) {
    for (const Probe& p : kQuadrants) {
        if (!colourNear(image.pixel(p.at), p.colour)) return false;
    }
    return true;
}

bool showsNothing(const QImage& image) {
    for (const Probe& p : kQuadrants) {
        if (!colourNear(image.pixel(p.at), kMagenta, 8)) return false;
    }
    return colourNear(image.pixel(kMiddle.center()), kMagenta, 8);
}

QString describe(const QImage& image) {
    QStringList parts;
    for (const Probe& p : kQuadrants) {
        const QRgb c = image.pixel(p.at);
        parts << QStringLiteral("(%1,%2)=#%3")
                     .arg(p.at.x())
                     .arg(p.at.y())
                     .arg(c & 0xffffff, 6, 16, QLatin1Char('0'));
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

class WholeRoadTest : public QObject {
    Q_OBJECT

private:
    TestMediaServer m_server;

private slots:
    void initTestCase() {
        registerQmlAvModule();
        configurePlayback();
        m_server.addPlaybackFile("quadrants", media_path("moving_quadrants_640x360.mp4"));
        m_server.start();
    }

    void sceneShowsTheStreamAndFollowsTheTransport() {
        QQuickView view;
        view.setColor(kMagenta);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(KOVRA_QML_DIR "/player_scene.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.resize(640, 360);
        GlRendererProbe probe(&view);
        QVERIFY(showAndCheckOpenGl(&view, &probe));
        auto* player = qvariant_cast<QmlAvPlayerProxy*>(view.rootObject()->property("player"));
        QVERIFY(player);
        QVERIFY(showsNothing(grab(&view)));

        // As the scene plays a file: the address the core library builds.
        const QString address = QString::fromStdString(m_server.baseUrl()) +
                                QStringLiteral("/localshare/v1/playback/quadrants?token=");
        QVERIFY(player->setProperty("mrl", address));
        QCOMPARE(player->mrl(), address);

        QImage image;
        const bool shown = waitFor([&] {
            image = grab(&view);
            return showsQuadrants(image);
        });
        QVERIFY2(shown, qPrintable(describe(image)));
        // libVLC decodes into its padded size; the corners above show that
        // only the visible 640x360 reached the window.
        auto* surface = qvariant_cast<QmlAvVideoSurface*>(view.rootObject()->property("surface"));
        QVERIFY(surface && surface->currentFrame());
        qInfo("decoded frames of %dx%d", surface->currentFrame()->width,
              surface->currentFrame()->height);

        // Playing: the middle moves.
        const QImage playing = grab(&view);
        QVERIFY(waitFor([&] { return !sameIn(playing, grab(&view), kMiddle); }));

        // Paused: libVLC still shows the pictures it had decoded before the
        // pause took effect (one or two at 25 frames a second); then the
        // picture holds, drawn anew for every grab. Held means unchanged
        // over 25 frame periods of the clip.
        player->pause();
        QVERIFY(waitFor([&] { return player->state() == QmlAvPlayerProxy::Paused; }));
        QImage still = grab(&view);
        QElapsedTimer unchanged;
        unchanged.start();
        QVERIFY(waitFor([&] {
            const QImage next = grab(&view);
            if (next != still) unchanged.restart();
            still = next;
            return unchanged.elapsed() >= 1000;
        }));
        QVERIFY2(showsQuadrants(still), qPrintable(describe(still)));
        QVERIFY(sameIn(still, grab(&view), still.rect()));

        // Resumed: it moves again.
        player->togglePause();
        QVERIFY(waitFor([&] { return player->state() == QmlAvPlayerProxy::Playing; }));
        QVERIFY(waitFor([&] { return !sameIn(still, grab(&view), kMiddle); }));

        // Stopped: the picture is gone.
        player->stop();
        QVERIFY(waitFor([&] { return showsNothing(grab(&view)); }));
    }
};

}  // namespace kovra::test

KOVRA_PLAYER_WINDOW_TEST_MAIN(kovra::test::WholeRoadTest)

#include "whole_road_test.moc"
