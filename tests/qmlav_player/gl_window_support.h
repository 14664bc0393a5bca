// Real Qt Quick windows for the render tests: the OpenGL scene graph only,
// a check that a window really drew with OpenGL (with its renderer logged),
// grabs, and colour checks tolerant of the YUV round trip. The render loop
// is Qt's, chosen by QSG_RENDER_LOOP (CTest runs each render test with the
// basic and with the threaded loop).
#ifndef KOVRA_TESTS_QMLAV_PLAYER_GL_WINDOW_SUPPORT_H
#define KOVRA_TESTS_QMLAV_PLAYER_GL_WINDOW_SUPPORT_H

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QQuickWindow>
#include <QRect>
#include <QString>
#include <mutex>

namespace kovra::test {

// The background of every test scene: "nothing drawn" differs from black.
const QColor kMagenta(255, 0, 255);

// For main(), before the application object exists.
void useOpenGlSceneGraph();

// Reads the OpenGL renderer on the render thread the first time the window
// draws.
class GlRendererProbe : public QObject {
public:
    explicit GlRendererProbe(QQuickWindow* window);
    QString renderer() const;

private:
    mutable std::mutex m_mutex;
    QString m_renderer;  // guarded by m_mutex
};

// Shows the window, waits until it has drawn, and checks that it drew with
// OpenGL (a non-empty renderer string, which is logged); false otherwise.
bool showAndCheckOpenGl(QQuickWindow* window, GlRendererProbe* probe);

// Renders the scene anew and reads it back.
QImage grab(QQuickWindow* window);

bool colourNear(QRgb pixel, const QColor& expected, int tolerance = 40);

// True when every pixel of the rectangle is the same in both images.
bool sameIn(const QImage& a, const QImage& b, const QRect& area);

}  // namespace kovra::test

#endif  // KOVRA_TESTS_QMLAV_PLAYER_GL_WINDOW_SUPPORT_H
