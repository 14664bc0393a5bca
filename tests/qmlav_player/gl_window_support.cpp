/*
 * Helpers for the render tests: forcing the OpenGL scene graph, reading the GL renderer string
 * from inside a frame, showing a window until it has drawn with OpenGL, and comparing grabbed
 * pixels. A GlRendererProbe must be connected before showAndCheckOpenGl shows the window. That
 * function waits until the probe holds a string and then checks the window's graphics API.
 */
#include "gl_window_support.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSGRendererInterface>
#include <QtGlobal>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdlib>

#include "playback_test_support.h"

namespace kovra::test {

// Clears the variables that could pick another backend or RHI, so that the OpenGL choice made here
// is the one used.
void useOpenGlSceneGraph() {
    qunsetenv("QT_QUICK_BACKEND");
    qunsetenv("QSG_RHI");
    qunsetenv("QSG_RHI_BACKEND");
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::OpenGL);
}

GlRendererProbe::GlRendererProbe(QQuickWindow* window) {
    // Render thread (or the GUI thread in the basic loop), context current.
    QObject::connect(
        window, &QQuickWindow::beforeRendering, this,
        [this] {
            // The mutex guards m_renderer against renderer() on the GUI thread. Once the string is
            // set, later frames return early.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_renderer.isEmpty()) return;
            QOpenGLContext* context = QOpenGLContext::currentContext();
            if (!context) return;
            const auto* text =
                reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
            if (text) m_renderer = QString::fromUtf8(text);
        },
        Qt::DirectConnection);
}

QString GlRendererProbe::renderer() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_renderer;
}

bool showAndCheckOpenGl(QQuickWindow* window, GlRendererProbe* probe) {
    window->show();
    // Fails when the window is not exposed within kTimeoutMs, when no frame reports a renderer in
    // time, or when the graphics API is not OpenGL. update() asks for a frame so that the probe
    // gets one.
    if (!QTest::qWaitForWindowExposed(window, kTimeoutMs)) return false;
    window->update();
    if (!waitFor([&] { return !probe->renderer().isEmpty(); })) return false;
    QSGRendererInterface* renderer = window->rendererInterface();
    if (!renderer || renderer->graphicsApi() != QSGRendererInterface::OpenGL) return false;
    qInfo("OpenGL renderer: %s (render loop: %s)", qPrintable(probe->renderer()),
          qEnvironmentVariableIsSet("QSG_RENDER_LOOP")
              ? qPrintable(qEnvironmentVariable("QSG_RENDER_LOOP"))
              : "Qt's choice");
    return true;
}

QImage grab(QQuickWindow* window) {
    return window->grabWindow().convertToFormat(QImage::Format_RGB32);
}

bool colourNear(QRgb pixel, const QColor& expected, int tolerance) {
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

bool sameIn(const QImage& a, const QImage& b, const QRect& area) {
    // Images of different sizes never match. Only the part of area inside the images is compared,
    // so an area that reaches past the edge is clipped, not an error.
    if (a.size() != b.size()) return false;
    const QRect clipped = area.intersected(a.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
        }
    }
    return true;
}

}  // namespace kovra::test
