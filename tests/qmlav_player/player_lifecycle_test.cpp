// Players and surfaces made and destroyed while playing, in every order, in
// a real window that keeps drawing: the player before its surface, the
// surface before its player, both with their scene, a surface switched
// between two players that share the libVLC instance, and a player
// destroyed right after it was told to play. Run under AddressSanitizer
// too, where a listener, a frame or a texture outliving its owner shows.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QtTest>
#include <memory>

#include "QmlAvModule.h"
#include "QmlAvPlayerProxy.h"
#include "QmlAvVideoSurface.h"
#include "gl_window_support.h"
#include "playback_test_support.h"
#include "player_test_main.h"

namespace kovra::test {
namespace {

constexpr int kCycles = 3;

const QPoint kLeftCentre(80, 60);
const QPoint kRightCentre(240, 60);

bool drawsAt(QQuickWindow& window, const QPoint& at) {
    return !colourNear(grab(&window).pixel(at), kMagenta, 8);
}

bool blankAt(QQuickWindow& window, const QPoint& at) {
    return colourNear(grab(&window).pixel(at), kMagenta, 8);
}

}  // namespace

class PlayerLifecycleTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<GlRendererProbe> m_probe;

    // Made by the QML engine, so classBegin and componentComplete run as in
    // a scene; owned by the caller.
    QObject* create(const QByteArray& qml) {
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick 2.0; import QmlAv 0.1; " + qml, QUrl());
        QObject* object = component.create();
        if (!object) qWarning() << component.errors();
        return object;
    }

    QmlAvPlayerProxy* makePlayer(bool mediaList) {
        return qobject_cast<QmlAvPlayerProxy*>(
            create(mediaList ? "AvMediaListPlayer {}" : "AvPlayer {}"));
    }

    // A surface on the left or the right half of the window.
    QmlAvVideoSurface* makeSurface(bool right) {
        auto* surface = qobject_cast<QmlAvVideoSurface*>(create("AvVideoSurface {}"));
        surface->setParentItem(m_window->contentItem());
        surface->setPosition(QPointF(right ? 160 : 0, 0));
        surface->setSize(QSizeF(160, 120));
        return surface;
    }

    static void play(QmlAvPlayerProxy* player) {
        player->setMrl(mediaUrl(QStringLiteral("clip_long.mp4")));
    }

    static bool playing(QmlAvPlayerProxy* player) {
        return waitFor([&] { return player->state() == QmlAvPlayerProxy::Playing; });
    }

private slots:
    void initTestCase() {
        registerQmlAvModule();
        configurePlayback();
        keepLibvlcPluginsLoaded();
        m_engine = std::make_unique<QQmlEngine>();
        m_window = std::make_unique<QQuickWindow>();
        m_window->setColor(kMagenta);
        m_window->resize(320, 120);
        m_probe = std::make_unique<GlRendererProbe>(m_window.get());
        QVERIFY(showAndCheckOpenGl(m_window.get(), m_probe.get()));
    }

    void cleanupTestCase() {
        m_probe.reset();
        m_window.reset();
        m_engine.reset();
    }

    void playerDestroyedBeforeItsSurface_data() {
        QTest::addColumn<bool>("mediaList");
        QTest::newRow("AvPlayer") << false;
        QTest::newRow("AvMediaListPlayer") << true;
    }

    void playerDestroyedBeforeItsSurface() {
        QFETCH(bool, mediaList);
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            std::unique_ptr<QmlAvPlayerProxy> player(makePlayer(mediaList));
            std::unique_ptr<QmlAvVideoSurface> surface(makeSurface(false));
            surface->setSource(player.get());
            play(player.get());
            QVERIFY(waitFor([&] { return drawsAt(*m_window, kLeftCentre); }));
            player.reset();
            QCOMPARE(surface->source(), nullptr);
            // The surface goes on drawing the last picture it got, and is
            // then destroyed.
            QVERIFY(drawsAt(*m_window, kLeftCentre));
            surface.reset();
            QVERIFY(waitFor([&] { return blankAt(*m_window, kLeftCentre); }));
        }
    }

    void surfaceDestroyedBeforeItsPlayer_data() { playerDestroyedBeforeItsSurface_data(); }

    void surfaceDestroyedBeforeItsPlayer() {
        QFETCH(bool, mediaList);
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            std::unique_ptr<QmlAvVideoSurface> surface(makeSurface(false));
            std::unique_ptr<QmlAvPlayerProxy> player(makePlayer(mediaList));
            surface->setSource(player.get());
            play(player.get());
            QVERIFY(waitFor([&] { return drawsAt(*m_window, kLeftCentre); }));
            surface.reset();
            QVERIFY(waitFor([&] { return blankAt(*m_window, kLeftCentre); }));
            // Frames keep coming for a while with no surface to take them.
            const double time = player->time();
            QVERIFY(waitFor([&] { return player->time() > time; }));
            player.reset();
        }
    }

    void sceneDestroyedWithPlayerAndSurface() {
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            QQmlComponent component(
                m_engine.get(),
                QUrl::fromLocalFile(QStringLiteral(KOVRA_QML_DIR "/player_scene.qml")));
            std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem*>(component.create()));
            QVERIFY(scene);
            scene->setParentItem(m_window->contentItem());
            scene->setSize(QSizeF(160, 120));
            scene->property("player").value<QObject*>()->setProperty(
                "mrl", mediaUrl(QStringLiteral("clip_long.mp4")));
            // The scene's own background is magenta too.
            QVERIFY(waitFor([&] { return drawsAt(*m_window, kLeftCentre); }));
            scene.reset();
            QVERIFY(waitFor([&] { return blankAt(*m_window, kLeftCentre); }));
        }
    }

    void surfaceSwitchedBetweenPlayersThatShareTheInstance() {
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            std::unique_ptr<QmlAvPlayerProxy> first(makePlayer(false));
            std::unique_ptr<QmlAvPlayerProxy> second(makePlayer(true));
            std::unique_ptr<QmlAvVideoSurface> left(makeSurface(false));
            std::unique_ptr<QmlAvVideoSurface> right(makeSurface(true));
            left->setSource(first.get());
            right->setSource(second.get());
            play(first.get());
            play(second.get());
            QVERIFY(waitFor([&] {
                return drawsAt(*m_window, kLeftCentre) && drawsAt(*m_window, kRightCentre);
            }));
            // Both surfaces on the second player, then the first goes.
            left->setSource(second.get());
            first.reset();
            QCOMPARE(left->source(), second.get());
            const double time = second->time();
            QVERIFY(waitFor([&] { return second->time() > time + 200; }));
            QVERIFY(drawsAt(*m_window, kLeftCentre));
            QVERIFY(drawsAt(*m_window, kRightCentre));
            right.reset();
            second.reset();
            QCOMPARE(left->source(), nullptr);
            left.reset();
        }
    }

    void playerDestroyedRightAfterPlayWasAsked_data() { playerDestroyedBeforeItsSurface_data(); }

    void playerDestroyedRightAfterPlayWasAsked() {
        QFETCH(bool, mediaList);
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            std::unique_ptr<QmlAvVideoSurface> surface(makeSurface(false));
            std::unique_ptr<QmlAvPlayerProxy> player(makePlayer(mediaList));
            surface->setSource(player.get());
            play(player.get());
            // Events of the opening are still queued or on their way.
            player.reset();
            QCoreApplication::processEvents();
            surface.reset();
        }
        // A player made afterwards starts and plays normally.
        std::unique_ptr<QmlAvPlayerProxy> player(makePlayer(mediaList));
        play(player.get());
        QVERIFY(playing(player.get()));
    }
};

}  // namespace kovra::test

KOVRA_PLAYER_WINDOW_TEST_MAIN(kovra::test::PlayerLifecycleTest)

#include "player_lifecycle_test.moc"
