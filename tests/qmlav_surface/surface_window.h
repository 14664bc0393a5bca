// Helpers for the video surface tests: a real window with a magenta
// background (so "nothing drawn" differs from black) holding surfaces, frames
// made up pixel by pixel and fed through a real video output as libVLC would
// feed it, and pixel checks on grabbed images.
#ifndef KOVRA_TESTS_SURFACE_WINDOW_H
#define KOVRA_TESTS_SURFACE_WINDOW_H

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QQuickWindow>
#include <QRectF>
#include <QThread>
#include <QtTest/QTest>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "QmlAvVideoOutput.h"
#include "QmlAvVideoSurface.h"
#include "qmlav_test_support.h"  // kTimeoutMs, waitFor, TestPlayer

namespace kovra::test {

// "basic" or "threaded", from the command line; empty for Qt's choice.
std::string& requestedRenderLoop();

const QColor kMagenta(255, 0, 255);

struct Yuv {
    int y = 16;
    int u = 128;
    int v = 128;
};

// The colour the shader makes of a limited-range BT.601 sample.
QColor rgbOf(const Yuv& yuv);

// A picture as a grid of cells, each of one colour.
struct CellPattern {
    int columns = 1;
    int rows = 1;
    std::vector<Yuv> cells;  // row by row

    const Yuv& at(double fx, double fy) const;  // fx, fy in [0, 1)
};

// columns x rows cells of distinct colours, none of them near magenta.
CellPattern distinctCells(int columns, int rows);
CellPattern solid(const Yuv& yuv);

namespace yuv {
const Yuv kRed{81, 90, 240};
const Yuv kGreen{145, 54, 34};
const Yuv kBlue{41, 240, 110};
const Yuv kWhite{235, 128, 128};
const Yuv kGrey{126, 128, 128};
}  // namespace yuv

// A video output over a player that never opens: the test plays libVLC's
// part by calling the five callbacks on the GUI thread, so frames reach the
// attached surfaces at once.
class FrameFeeder {
public:
    FrameFeeder();
    ~FrameFeeder();
    FrameFeeder(const FrameFeeder&) = delete;
    FrameFeeder& operator=(const FrameFeeder&) = delete;

    void attach(QmlAvVideoSurface* surface) { m_output->attachSurface(surface); }
    void detach(QmlAvVideoSurface* surface) { m_output->detachSurface(surface); }

    // Decodes one frame of width x height with the pattern and displays it;
    // a new size starts a new video output. The padding at the end of each
    // row is filled with a value no cell has.
    void show(unsigned width, unsigned height, const CellPattern& pattern);
    // Ends the video output: every surface gets an empty frame.
    void end();
    // From now on a new size comes as a new format of the same video output,
    // as libVLC may send it, without an empty frame between: the surfaces
    // keep their nodes and materials.
    void keepOutputOnNewSize() { m_endOnNewSize = false; }

private:
    std::shared_ptr<vlc::playlist_player_core> m_player;
    std::unique_ptr<QmlAvVideoOutput> m_output;
    unsigned m_width = 0;
    unsigned m_height = 0;
    bool m_endOnNewSize = true;
};

// A shown window with a magenta background. Records, on the render thread,
// the OpenGL renderer string and the thread that synchronises the scene.
class SurfaceWindow {
public:
    explicit SurfaceWindow(const QSize& size);
    ~SurfaceWindow();

    QQuickWindow& window() { return m_window; }
    QQuickItem* root() { return m_window.contentItem(); }
    // A surface child of the window's content item, owned by the window.
    QmlAvVideoSurface* addSurface(const QRectF& geometry);

    // Shows the window and waits until it is exposed.
    bool show();
    // Renders the scene (synchronising it first) and reads it back.
    QImage grab();
    // Grabs until pred(image) holds; the last grab stays in *last.
    bool grabUntil(const std::function<bool(const QImage&)>& pred, QImage* last,
                   int timeoutMs = kTimeoutMs);

    QString glRenderer() const;
    QThread* syncThread() const;
    // Runs on the render thread before every frame is drawn, with the
    // scene graph's context current.
    void setBeforeRendering(std::function<void()> hook);

private:
    QQuickWindow m_window;
    mutable std::mutex m_mutex;
    QString m_glRenderer;                     // guarded by m_mutex
    QThread* m_syncThread = nullptr;          // guarded by m_mutex
    std::function<void()> m_beforeRendering;  // guarded by m_mutex
};

// Checks that the OpenGL scene graph drew the window and logs the renderer.
::testing::AssertionResult rendersWithOpenGL(SurfaceWindow& w);

::testing::AssertionResult colourNear(const QImage& image, int x, int y, const QColor& expected,
                                      int tolerance = 8);

// Checks the picture drawn into the item rectangle `item` of the window
// image: inside `target` (item coordinates) the pattern, sampled at the
// texture rectangle `source`, outside it magenta. Points within `margin`
// pixels of an edge of the target or of a cell are not checked.
::testing::AssertionResult drawsPattern(const QImage& image, const QRectF& item,
                                        const QRectF& target, const QRectF& source,
                                        const CellPattern& pattern, QSize frameSize,
                                        double margin = 3.0, int step = 7);

}  // namespace kovra::test

#endif  // KOVRA_TESTS_SURFACE_WINDOW_H
