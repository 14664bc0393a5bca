/*
 * Provides the helpers the surface tests share: converting and comparing colours, building cell
 * patterns, driving a QmlAvVideoOutput through libVLC's callbacks by hand, a window that records
 * its render thread and GL renderer, and checks on grabbed images. FrameFeeder::show sets the
 * output's format only when the size changes, then locks a picture, writes its Y, U and V planes
 * from a CellPattern and displays it. SurfaceWindow's render-side lambdas write m_glRenderer and
 * m_syncThread under m_mutex, and rendersWithOpenGL reads them after a grab has forced a frame.
 * drawsPattern maps each sampled pixel to texture coordinates and compares it with the rgbOf of
 * the cell found there.
 */
#include "surface_window.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSGRendererInterface>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>

#include "vlc_player.h"

namespace kovra::test {

// A function-local static returned by reference: main writes it from --render-loop= before the
// tests run, and rendersWithOpenGL reads it.
std::string& requestedRenderLoop() {
    static std::string loop;
    return loop;
}

// Subtracts 0.0625 from the scaled luma and 0.5 from each chroma, applies the matrix, and clamps
// each channel to [0, 1] before rounding. Example: kWhite {235, 128, 128} gives y ≈ 0.859 and u =
// v ≈ 0.002, so R and B clamp to 255 and G rounds to 254.
QColor rgbOf(const Yuv& c) {
    const double y = c.y / 255.0 - 0.0625;
    const double u = c.u / 255.0 - 0.5;
    const double v = c.v / 255.0 - 0.5;
    const auto channel = [](double x) { return int(std::lround(std::clamp(x, 0.0, 1.0) * 255.0)); };
    return QColor(channel(1.164 * y + 1.596 * v), channel(1.164 * y - 0.391 * u - 0.813 * v),
                  channel(1.164 * y + 2.018 * u));
}

namespace {

// The largest difference in any single channel, so a tolerance of 8 lets each channel be off by up
// to 8.
int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// Uses the same conversion as rgbOf but without clamping, and rejects any colour with a channel
// outside [0.02, 0.98], so no kept colour lands at the ends of the cube.
bool inGamut(const Yuv& c) {
    const double y = c.y / 255.0 - 0.0625;
    const double u = c.u / 255.0 - 0.5;
    const double v = c.v / 255.0 - 0.5;
    for (double x :
         {1.164 * y + 1.596 * v, 1.164 * y - 0.391 * u - 0.813 * v, 1.164 * y + 2.018 * u}) {
        if (x < 0.02 || x > 0.98) return false;
    }
    return true;
}

}  // namespace

// Truncates fx * columns to a cell index and then clamps it, so fx = 1.0 still lands in the last
// column. Example: with 2 columns, fx = 0.6 gives int(1.2) = 1. cells must hold columns * rows
// entries.
const Yuv& CellPattern::at(double fx, double fy) const {
    const int column = std::clamp(int(fx * columns), 0, columns - 1);
    const int row = std::clamp(int(fy * rows), 0, rows - 1);
    return cells[size_t(row * columns + column)];
}

// Y runs from 40 to 220 in steps of 15, and U and V each run from 72 to 184 in steps of 28. A
// candidate is kept only if it is at least 80 from magenta and at least 30 from every colour
// already kept; every loop stops once enough cells are found.
CellPattern distinctCells(int columns, int rows) {
    CellPattern p;
    p.columns = columns;
    p.rows = rows;
    const size_t wanted = size_t(columns * rows);
    // Greedy over a lattice: every colour far from the others and from the
    // background, and inside the RGB cube so no channel clips.
    for (int y = 40; y <= 220 && p.cells.size() < wanted; y += 15) {
        for (int u = 72; u <= 184 && p.cells.size() < wanted; u += 28) {
            for (int v = 72; v <= 184 && p.cells.size() < wanted; v += 28) {
                const Yuv c{y, u, v};
                if (!inGamut(c) || distance(rgbOf(c), kMagenta) < 80) continue;
                bool far = true;
                for (const Yuv& other : p.cells)
                    far = far && distance(rgbOf(c), rgbOf(other)) >= 30;
                if (far) p.cells.push_back(c);
            }
        }
    }
    // A shortfall is reported as a non-fatal failure, and the list is padded with grey so that
    // at() still finds columns * rows entries.
    if (p.cells.size() != wanted) {
        ADD_FAILURE() << "only " << p.cells.size() << " distinct colours for " << wanted
                      << " cells";
        p.cells.resize(wanted, yuv::kGrey);
    }
    return p;
}

// Keeps the default 1x1 grid, so at() returns c for any point.
CellPattern solid(const Yuv& c) {
    CellPattern p;
    p.cells.push_back(c);
    return p;
}

FrameFeeder::FrameFeeder()
    : m_player(std::make_shared<vlc::player>()), m_output(new QmlAvVideoOutput(m_player)) {}

FrameFeeder::~FrameFeeder() = default;

void FrameFeeder::show(unsigned width, unsigned height, const CellPattern& pattern) {
    unsigned pitches[3] = {0, 0, 0};
    unsigned lines[3] = {0, 0, 0};
    // Sets the format only when the size changes. The first frame, with m_width at 0, ends
    // nothing; each later size ends the previous output first, unless keepOutputOnNewSize was
    // called.
    if (width != m_width || height != m_height) {
        if (m_width && m_endOnNewSize) end();
        char chroma[5] = "RV32";
        unsigned w = width;
        unsigned h = height;
        // on_format must report 3 planes. The pitches and lines it fills are not used: the layout
        // is worked out again below.
        ASSERT_EQ(m_output->on_format(chroma, &w, &h, pitches, lines), 3u);
        m_width = width;
        m_height = height;
    }
    // The layout the output chose: pitches are the row lengths made
    // multiples of 4.
    const unsigned pitchY = (width + 3) / 4 * 4;
    // Example: width 322 gives pitchY 324, and pitchC 164, which is 161 rounded up to a multiple
    // of 4.
    const unsigned pitchC = (width / 2 + 3) / 4 * 4;

    void* planes[3] = {nullptr, nullptr, nullptr};
    // on_lock fills planes with the picture's three buffers; the handle it returns goes back to
    // on_unlock and on_display.
    void* picture = m_output->on_lock(planes);
    auto* y = static_cast<unsigned char*>(planes[0]);
    auto* u = static_cast<unsigned char*>(planes[1]);
    auto* v = static_cast<unsigned char*>(planes[2]);
    // Each luma sample reads the pattern at its own pixel centre, (x + 0.5) / width; bytes past
    // width get 255.
    for (unsigned row = 0; row < height; ++row) {
        for (unsigned x = 0; x < pitchY; ++x) {
            y[row * pitchY + x] = x < width
                                      ? static_cast<unsigned char>(
                                            pattern.at((x + 0.5) / width, (row + 0.5) / height).y)
                                      : 255;
        }
    }
    // Chroma covers 2x2 blocks: each sample reads the pattern at its block's centre, (2x + 1) /
    // width. Bytes past width / 2 keep u = v = 0 from the default {16, 0, 0}.
    for (unsigned row = 0; row < height / 2; ++row) {
        for (unsigned x = 0; x < pitchC; ++x) {
            Yuv c{16, 0, 0};
            if (x < width / 2) c = pattern.at((2 * x + 1.0) / width, (2 * row + 1.0) / height);
            u[row * pitchC + x] = static_cast<unsigned char>(c.u);
            v[row * pitchC + x] = static_cast<unsigned char>(c.v);
        }
    }
    m_output->on_unlock(picture, planes);
    m_output->on_display(picture);
}

// Zeroing the size makes the next show set the format again.
void FrameFeeder::end() {
    m_output->on_cleanup();
    m_width = m_height = 0;
}

SurfaceWindow::SurfaceWindow(const QSize& size) {
    m_window.setColor(kMagenta);
    m_window.resize(size);
    m_window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    // The connection is direct, so the lambda runs on whichever thread emits beforeSynchronizing:
    // the render thread in the threaded loop, the GUI thread in the basic one.
    QObject::connect(
        &m_window, &QQuickWindow::beforeSynchronizing, &m_window,
        [this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_syncThread = QThread::currentThread();
        },
        Qt::DirectConnection);
    QObject::connect(
        &m_window, &QQuickWindow::beforeRendering, &m_window,
        [this] {
            // The hook is copied under the lock and called after it is released, so a hook that
            // calls setBeforeRendering does not block on the non-recursive m_mutex.
            std::function<void()> hook;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The string is read only once, from the first frame that has a current context;
                // glGetString needs that context current.
                if (m_glRenderer.isEmpty()) {
                    if (QOpenGLContext* context = QOpenGLContext::currentContext()) {
                        const auto* text = reinterpret_cast<const char*>(
                            context->functions()->glGetString(GL_RENDERER));
                        if (text) m_glRenderer = QString::fromUtf8(text);
                    }
                }
                hook = m_beforeRendering;
            }
            if (hook) hook();
        },
        Qt::DirectConnection);
}

SurfaceWindow::~SurfaceWindow() = default;

// Parented to the content item, so the window's scene deletes the surface; the returned pointer
// does not own it.
QmlAvVideoSurface* SurfaceWindow::addSurface(const QRectF& geometry) {
    auto* surface = new QmlAvVideoSurface(root());
    surface->setPosition(geometry.topLeft());
    surface->setSize(geometry.size());
    return surface;
}

bool SurfaceWindow::show() {
    m_window.show();
    return QTest::qWaitForWindowExposed(&m_window, kTimeoutMs);
}

// Converts to RGB32 so that pixelColor reads one fixed format, whatever format the grab returns.
QImage SurfaceWindow::grab() { return m_window.grabWindow().convertToFormat(QImage::Format_RGB32); }

bool SurfaceWindow::grabUntil(const std::function<bool(const QImage&)>& pred, QImage* last,
                              int timeoutMs) {
    // Each poll stores its grab in *last before testing it, so after a timeout *last holds the
    // final failing image.
    return QTest::qWaitFor(
        [&] {
            *last = grab();
            return pred(*last);
        },
        timeoutMs);
}

QString SurfaceWindow::glRenderer() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_glRenderer;
}

QThread* SurfaceWindow::syncThread() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_syncThread;
}

void SurfaceWindow::setBeforeRendering(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_beforeRendering = std::move(hook);
}

::testing::AssertionResult rendersWithOpenGL(SurfaceWindow& w) {
    // The grab forces a frame, so the render-side lambdas have recorded the renderer string and
    // the sync thread before they are read below.
    w.grab();
    QSGRendererInterface* renderer = w.window().rendererInterface();
    if (!renderer || renderer->graphicsApi() != QSGRendererInterface::OpenGL) {
        return ::testing::AssertionFailure() << "the scene graph does not render with OpenGL";
    }
    const QString name = w.glRenderer();
    if (name.isEmpty()) return ::testing::AssertionFailure() << "no OpenGL renderer string";
    // Logged once per process, however many tests call this.
    static bool logged = false;
    if (!logged) {
        std::cout << "OpenGL renderer: " << name.toStdString() << ", render loop: "
                  << (requestedRenderLoop().empty() ? "default" : requestedRenderLoop())
                  << std::endl;
        logged = true;
    }
    // With no --render-loop given, neither thread check below applies.
    const bool onGuiThread = w.syncThread() == QThread::currentThread();
    if (requestedRenderLoop() == "threaded" && onGuiThread) {
        return ::testing::AssertionFailure() << "the threaded loop synchronised on the GUI thread";
    }
    if (requestedRenderLoop() == "basic" && !onGuiThread) {
        return ::testing::AssertionFailure() << "the basic loop synchronised on another thread";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult colourNear(const QImage& image, int x, int y, const QColor& expected,
                                      int tolerance) {
    // Points outside the image fail, and the message names the point, instead of being passed to
    // pixelColor.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the image";
    }
    const QColor actual = image.pixelColor(x, y);
    if (distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at (" << x << ", " << y << "): " << actual.name().toStdString() << ", expected "
           << expected.name().toStdString();
}

::testing::AssertionResult drawsPattern(const QImage& image, const QRectF& item,
                                        const QRectF& target, const QRectF& source,
                                        const CellPattern& pattern, QSize frameSize, double margin,
                                        int step) {
    int checked = 0;
    int wrong = 0;
    std::ostringstream first;
    // True when t, in texels, lies within margin of an inner cell boundary; the frame edges (k = 0
    // or cells) do not count. Example: t = 0.5, 640 texels, 2 cells gives texel 320, cell 320 and
    // k = 1, at distance 0, so the point is skipped.
    const auto nearCellEdge = [&](double t, int cells, int texels) {
        const double texel = t * texels;
        const double cell = double(texels) / cells;
        const double k = std::round(texel / cell);
        return k > 0 && k < cells && std::abs(texel - k * cell) < margin;
    };
    for (int py = int(item.top()); py < int(item.bottom()); py += step) {
        for (int px = int(item.left()); px < int(item.right()); px += step) {
            // The pixel centre in item coordinates, the same space as target.
            const double ix = px + 0.5 - item.left();
            const double iy = py + 0.5 - item.top();
            // Explicit bounds: QRectF::contains would turn an inverted
            // rectangle around.
            const bool inside = ix > target.left() + margin && ix < target.right() - margin &&
                                iy > target.top() + margin && iy < target.bottom() - margin;
            // An empty target makes every point an outside point, so the whole item must be
            // magenta.
            const bool outside = ix < target.left() - margin || ix > target.right() + margin ||
                                 iy < target.top() - margin || iy > target.bottom() + margin ||
                                 target.isEmpty();
            QColor expected;
            if (inside) {
                // Maps the target rectangle linearly onto the source rectangle. Example: target x
                // 0..800, source 0..1, ix = 200.5 gives tu ≈ 0.25.
                const double tu =
                    source.left() + (ix - target.left()) / target.width() * source.width();
                const double tv =
                    source.top() + (iy - target.top()) / target.height() * source.height();
                if (nearCellEdge(tu, pattern.columns, frameSize.width()) ||
                    nearCellEdge(tv, pattern.rows, frameSize.height())) {
                    continue;
                }
                expected = rgbOf(pattern.at(tu, tv));
            } else if (outside) {
                expected = kMagenta;
            } else {
                // Points in the margin band around the target's edge are neither inside nor
                // outside.
                continue;
            }
            ++checked;
            const ::testing::AssertionResult r = colourNear(image, px, py, expected);
            if (!r) {
                // Only the first five failures go into the message, but wrong counts all of them.
                if (wrong < 5) first << "\n  " << r.message();
                ++wrong;
            }
        }
    }
    // Fails when no point was checked, so an empty sample cannot pass.
    if (checked == 0) return ::testing::AssertionFailure() << "no point checked";
    if (wrong == 0) return ::testing::AssertionSuccess() << checked << " points";
    return ::testing::AssertionFailure()
           << wrong << " of " << checked << " points wrong" << first.str();
}

}  // namespace kovra::test
