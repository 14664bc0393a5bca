// The player screen and the window: the picture of a file, the window fit to
// the picture (inside the screen's available area, frame included) and its
// restore, full screen and maximised windows, the end of
// the media, failures, and clicks on the picture. Runs under openbox on an
// Xvfb of its own (with_window_manager.sh): the window manager applies the
// heights and states the screen asks for.
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtTest>
#include <memory>

#include "QmlAvPlayerProxy.h"
#include "gl_window_support.h"
#include "screen_harness.h"
#include "screen_media.h"
#include "screen_test_main.h"

namespace kovra::test {
namespace {

const QString kCantPlay = QStringLiteral("Can't play this video! ");

bool playing(QmlAvPlayerProxy* player) { return player->state() == QmlAvPlayerProxy::Playing; }

// "x,y wxh", for failure messages.
QString text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_h;

    QObject* player() const { return m_h->player(); }
    bool hasResized() const { return player()->property("hasResizedWindow").toBool(); }
    int windowHeight() const { return m_h->view().height(); }

    // Plays and waits for the first Playing event's window fit attempt. libVLC
    // tells its state and time at once, but the screen fits the window when
    // the posted Playing event is handled, which a loaded machine may hold
    // back past the first played frames.
    bool playAndWaitForPlaying(const QString& url) {
        QSignalSpy playingEvents(m_h->player(), &QmlAvPlayerProxy::mediaPlayerPlaying);
        m_h->callScreen("playUrl", url);
        return waitFor([&] {
            return !playingEvents.isEmpty() && playing(m_h->player()) && m_h->player()->time() > 0;
        });
    }

    // Moves the window's client area to `to` and waits for the window
    // manager's answer: Qt takes the new place at once, and goes back to a
    // late answer to an older move. The answers come in order, so once the
    // last one is this move's, no older one is still to come. The reset
    // leaves the window at 0,0, so each move here changes its top.
    bool moveWindow(const QPoint& to) {
        QSignalSpy tops(&m_h->view(), &QWindow::yChanged);
        m_h->view().setPosition(to);
        return waitFor([&] {
            return !tops.isEmpty() && tops.last().at(0).toInt() == to.y() &&
                   m_h->reportedGeometry().topLeft() == to;
        });
    }

    // The window manager has applied the height, and no later request of
    // ours asks another.
    bool waitForHeight(int height) {
        return waitFor(
            [&] { return m_h->reportedGeometry().height() == height && windowHeight() == height; });
    }

    // The window manager has answered every request of ours (a move and a
    // resize are answered apart, in order, so the reported frame is the one
    // Qt asked for last only once both are in) and `done` holds for that
    // frame; `seen`: the last frame reported.
    template <typename Done>
    bool waitForSettledFrame(Done done, QRect& seen) {
        return waitFor([&] {
            seen = m_h->reportedFrameGeometry();
            return seen == m_h->view().frameGeometry() && done(seen);
        });
    }

    // Qt reports the new state at once; the window manager applies it later,
    // and the window has the screen's size once it has applied full screen
    // and no longer once it has left it.
    bool waitForVisibility(QWindow::Visibility visibility) {
        const QSize screen = m_h->view().screen()->size();
        return waitFor([&] {
            const bool full = m_h->reportedGeometry().size() == screen;
            return m_h->view().visibility() == visibility &&
                   full == (visibility == QWindow::FullScreen);
        });
    }

    bool setVisibility(QWindow::Visibility visibility) {
        m_h->view().setVisibility(visibility);
        return waitForVisibility(visibility);
    }

private slots:
    void initTestCase() {
        m_h = std::make_unique<ScreenHarness>();
        QVERIFY(m_h->show());
    }

    void init() { QVERIFY(m_h->resetScreen()); }

    void cleanupTestCase() { m_h.reset(); }

    void showsTheFilesPicture() {
        QVERIFY(playAndWaitForPlaying(screenMediaUrl("screen_640x480.mp4")));
        QVERIFY(m_h->screen()->isVisible());
        QVERIFY(waitForHeight(825));
        // Red, green, blue and white quadrants fill the 1100 by 825 window.
        struct Probe {
            QPoint at;
            QColor colour;
        };
        const Probe probes[] = {
            {{275, 206}, QColor(255, 0, 0)}, {{825, 206}, QColor(0, 255, 0)},
            {{275, 619}, QColor(0, 0, 255)}, {{825, 619}, QColor(255, 255, 255)},
            {{5, 5}, QColor(255, 0, 0)},     {{1094, 819}, QColor(255, 255, 255)},
        };
        QImage image;
        const bool shown = waitFor([&] {
            image = grab(&m_h->view());
            for (const Probe& p : probes) {
                if (!colourNear(image.pixel(p.at), p.colour)) return false;
            }
            return true;
        });
        QVERIFY2(
            shown,
            qPrintable(QStringLiteral("centre #%1").arg(image.pixel(550, 412) & 0xffffff, 6, 16)));
    }

    void fitsTheWindowToThePicture_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("expected");
        QTest::newRow("640x480 in 1100 gives 825") << screenMediaUrl("screen_640x480.mp4") << 825;
        QTest::newRow("1000x10 keeps the height (h 11)")
            << screenMediaUrl("screen_1000x10.mp4") << 600;
        QTest::newRow("no picture keeps the height") << screenMediaUrl("screen_audio.m4a") << 600;
    }

    void fitsTheWindowToThePicture() {
        QFETCH(QString, url);
        QFETCH(int, expected);
        QVERIFY(playAndWaitForPlaying(url));
        QVERIFY(hasResized());
        QCOMPARE(player()->property("originalWindowHeight").toReal(), 600.0);
        // Once a second of the media has played, the window manager has long
        // applied any height the fit asked for.
        QVERIFY(waitFor([&] { return m_h->player()->time() > 1000; }));
        QVERIFY(waitForHeight(expected));
        QCOMPARE(m_h->view().width(), 1100);

        // Closing gives the recorded height back.
        m_h->callScreen("stopPlayingMedia");
        QVERIFY(!m_h->screen()->isVisible());
        QVERIFY(!hasResized());
        QVERIFY(waitForHeight(600));
        QCOMPARE(m_h->toast().count(), 0);
    }

    // The fit keeps the whole window, the window manager's frame included,
    // inside the screen's available area: a window whose bottom would leave
    // it moves up, and a picture taller than the area gets the area's height
    // less the frame's.
    void fitKeepsTheFramedWindowInsideTheAvailableArea_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("frameTop");  // where the window starts
        QTest::addColumn<bool>("portrait");
        QTest::newRow("portrait, its client area at y 20")
            << screenMediaUrl("screen_360x640.mp4") << 0 << true;
        QTest::newRow("portrait from lower down")
            << screenMediaUrl("screen_360x640.mp4") << 300 << true;
        QTest::newRow("825 high from lower down moves up")
            << screenMediaUrl("screen_640x480.mp4") << 300 << false;
        QTest::newRow("825 high that fits stays")
            << screenMediaUrl("screen_640x480.mp4") << 50 << false;
    }

    void fitKeepsTheFramedWindowInsideTheAvailableArea() {
        QFETCH(QString, url);
        QFETCH(int, frameTop);
        QFETCH(bool, portrait);
        QWindow& window = m_h->view();
        const QMargins frame = window.frameMargins();
        QVERIFY2(frame.top() > 0, "no frame: the window manager does not decorate the window");
        // Placed by its client area: Qt places a window by its frame with the
        // frame margins it last read, which may be out of date.
        QVERIFY(moveWindow(QPoint(frame.left(), frameTop + frame.top())));
        const QRect available = window.screen()->availableGeometry();
        const int frameHeight = frame.top() + frame.bottom();

        QVERIFY(playAndWaitForPlaying(url));
        QVERIFY(hasResized());
        const int height = portrait ? available.height() - frameHeight : 825;
        int top = frameTop;
        if (frameTop + height + frameHeight > available.bottom() + 1)
            top = available.bottom() + 1 - height - frameHeight;
        const QRect expected(0, top, 1100 + frame.left() + frame.right(), height + frameHeight);
        QRect seen;
        QVERIFY2(waitForSettledFrame([&](const QRect& frame) { return frame == expected; }, seen),
                 qPrintable("frame " + text(seen) + " in " + text(available)));
        QVERIFY(available.contains(seen));

        // Closing gives the height back and leaves the window where it is.
        m_h->callScreen("stopPlayingMedia");
        QVERIFY2(waitForSettledFrame(
                     [&](const QRect& frame) { return frame.height() == 600 + frameHeight; }, seen),
                 qPrintable("frame " + text(seen)));
        QCOMPARE(seen.top(), top);
    }

    void closingUndoesAResizeMadeWhilePlaying() {
        QVERIFY(playAndWaitForPlaying(screenMediaUrl("screen_1000x10.mp4")));
        QVERIFY(hasResized());
        m_h->view().resize(1100, 700);
        QVERIFY(waitForHeight(700));
        m_h->callScreen("stopPlayingMedia");
        QVERIFY(waitForHeight(600));
    }

    void resumeDoesNotFitAgain() {
        QVERIFY(playAndWaitForPlaying(screenMediaUrl("screen_640x480.mp4")));
        QVERIFY(waitFor([&] { return hasResized(); }));
        QVERIFY(waitForHeight(825));
        // Under load the window manager may still be applying the height of
        // the test before; the close gives back whatever was recorded.
        const int recorded = int(player()->property("originalWindowHeight").toReal());
        m_h->view().resize(1100, 700);
        QVERIFY(waitForHeight(700));
        m_h->player()->pause();
        QVERIFY(waitFor([&] { return m_h->player()->state() == QmlAvPlayerProxy::Paused; }));
        const qint64 before = static_cast<qint64>(m_h->player()->time());
        // The resume's Playing event is the one that must not fit; until it is
        // handled the height cannot show a fit.
        QSignalSpy playingEvents(m_h->player(), &QmlAvPlayerProxy::mediaPlayerPlaying);
        m_h->player()->play();
        QVERIFY(waitFor([&] {
            return !playingEvents.isEmpty() && playing(m_h->player()) &&
                   m_h->player()->time() > before + 500;
        }));
        QCOMPARE(windowHeight(), 700);
        QCOMPARE(int(player()->property("originalWindowHeight").toReal()), recorded);
        m_h->callScreen("stopPlayingMedia");
        QVERIFY2(waitForHeight(recorded), qPrintable(QStringLiteral("window %1x%2, recorded %3")
                                                         .arg(m_h->view().width())
                                                         .arg(windowHeight())
                                                         .arg(recorded)));
    }

    // A Playing event that the screen handles only after it was closed (a
    // loaded machine, a quick close) leaves the window alone, and the next
    // file fits as ever.
    void aPlayingEventAfterTheCloseFitsNothing() {
        QSignalSpy playingEvents(m_h->player(), &QmlAvPlayerProxy::mediaPlayerPlaying);
        m_h->callScreen("playUrl", screenMediaUrl("screen_640x480.mp4"));
        // No events run while libVLC gets there: its Playing event waits in
        // the queue until after the close.
        QVERIFY(waitUntil([&] { return playing(m_h->player()); }));
        m_h->callScreen("stopPlayingMedia");
        QVERIFY(playingEvents.isEmpty());
        QVERIFY(waitFor([&] { return !playingEvents.isEmpty(); }));
        QVERIFY(!hasResized());
        QCOMPARE(windowHeight(), 600);

        QVERIFY(playAndWaitForPlaying(screenMediaUrl("screen_640x480.mp4")));
        QVERIFY(hasResized());
        QCOMPARE(player()->property("originalWindowHeight").toReal(), 600.0);
        QVERIFY(waitForHeight(825));
        m_h->callScreen("stopPlayingMedia");
        QVERIFY(waitForHeight(600));
    }

    void fullScreenFirstFitsAtTheNextPlayingInAWindow() {
        QVERIFY(setVisibility(QWindow::FullScreen));
        QVERIFY(playAndWaitForPlaying(screenMediaUrl("screen_640x480.mp4")));
        QVERIFY(!hasResized());
        QVERIFY(setVisibility(QWindow::Windowed));
        QVERIFY(waitForHeight(600));
        m_h->player()->pause();
        QVERIFY(waitFor([&] { return m_h->player()->state() == QmlAvPlayerProxy::Paused; }));
        m_h->player()->play();
        QVERIFY(waitFor([&] { return hasResized(); }));
        QVERIFY(waitForHeight(825));
        m_h->callScreen("stopPlayingMedia");
        QVERIFY(waitForHeight(600));
    }

    void closingInFullScreenLeavesItThenRestores() {
        QVERIFY(playAndWaitForPlaying(screenMediaUrl("screen_640x480.mp4")));
        QVERIFY(waitFor([&] { return hasResized(); }));
        QVERIFY(waitForHeight(825));
        QVERIFY(setVisibility(QWindow::FullScreen));
        QSignalSpy heights(&m_h->view(), &QWindow::heightChanged);
        m_h->callScreen("stopPlayingMedia");
        QCOMPARE(m_h->view().visibility(), QWindow::Windowed);
        // Windowed again with the recorded height. Under load openbox may
        // still put its size from before full screen over it afterwards (the
        // screen writes the height once more then); the window reaching 600
        // is what this checks.
        QVERIFY2(waitFor([&] {
                     for (const QList<QVariant>& h : heights)
                         if (h.at(0).toInt() == 600) return true;
                     return false;
                 }),
                 qPrintable(
                     QStringLiteral("window %1x%2").arg(m_h->view().width()).arg(windowHeight())));
        QVERIFY(m_h->view().size() != m_h->view().screen()->size());
    }

    void maximisedWindowIsLeftAlone() {
        QVERIFY(setVisibility(QWindow::Maximized));
        QVERIFY(waitFor([&] { return windowHeight() > 825; }));
        const int maximised = windowHeight();
        QVERIFY(playAndWaitForPlaying(screenMediaUrl("screen_640x480.mp4")));
        QVERIFY(waitFor([&] { return m_h->player()->time() > 1000; }));
        // Not even tried: a window manager that resizes a maximised window
        // would take it out of its maximised state.
        QVERIFY(!hasResized());
        QCOMPARE(windowHeight(), maximised);
        m_h->callScreen("stopPlayingMedia");
        QCOMPARE(m_h->view().visibility(), QWindow::Maximized);
        QCOMPARE(windowHeight(), maximised);
    }

    void endOfMediaClosesAndRestoresTheHeight() {
        QSignalSpy finished(m_h->screen(), SIGNAL(playerFinishedSignal()));
        m_h->callScreen("playUrl", mediaUrl("clip_1s.mp4"));
        QVERIFY(waitFor([&] { return hasResized(); }));
        QVERIFY(waitFor([&] { return !m_h->screen()->isVisible(); }));
        QCOMPARE(finished.count(), 1);
        QVERIFY(!hasResized());
        QVERIFY(waitForHeight(600));
    }

    void failuresShowTheToast_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("screenOpen");
        QTest::newRow("missing file") << mediaUrl("missing.mp4") << true;
        QTest::newRow("empty address") << QString() << false;
    }

    void failuresShowTheToast() {
        QFETCH(QString, url);
        QFETCH(bool, screenOpen);
        m_h->callScreen("playUrl", url);
        QVERIFY(waitFor([&] { return m_h->toast().count() == 1; }));
        QCOMPARE(m_h->toast().lastText(), kCantPlay);
        QVERIFY(m_h->toast().showing());
        QCOMPARE(m_h->screen()->isVisible(), screenOpen);
        QVERIFY(!playing(m_h->player()));
        // A failed file leaves the window's height alone.
        QCOMPARE(windowHeight(), 600);
    }

    void clicksOnThePicture() {
        QVERIFY(playAndWaitForPlaying(screenMediaUrl("screen_640x480.mp4")));
        QVERIFY(waitFor([&] { return hasResized(); }));
        QVERIFY(waitForHeight(825));
        const QPoint middle(550, 400);
        // The pointer comes to rest on the picture; the overlay it shows goes.
        m_h->moveMouse(middle);
        QVERIFY(waitFor([&] { return m_h->screen()->state() == "showPlayControl"; }));
        QVERIFY(waitFor([&] { return m_h->screen()->state().isEmpty(); }));

        // One click: the overlay after the click timer, full screen unchanged.
        m_h->click(middle);
        QVERIFY(m_h->part("clickTimer")->property("running").toBool());
        QVERIFY(waitFor([&] { return m_h->screen()->state() == "showPlayControl"; }));
        QCOMPARE(m_h->view().visibility(), QWindow::Windowed);
        QVERIFY(waitFor([&] { return m_h->screen()->state().isEmpty(); }));

        // Two quick clicks: full screen, no overlay; two more: windowed again.
        m_h->click(middle);
        m_h->click(middle);
        QVERIFY(!m_h->part("clickTimer")->property("running").toBool());
        // The next clicks land on a window that no longer changes.
        QVERIFY(waitForVisibility(QWindow::FullScreen));
        QVERIFY(m_h->screen()->state().isEmpty());
        m_h->click(middle);
        m_h->click(middle);
        QVERIFY(waitForVisibility(QWindow::Windowed));
        QVERIFY(m_h->screen()->state().isEmpty());
        QVERIFY(m_h->player()->state() == QmlAvPlayerProxy::Playing);
    }
};

}  // namespace kovra::test

KOVRA_SCREEN_TEST_MAIN(kovra::test::WindowTest)

#include "window_test.moc"
