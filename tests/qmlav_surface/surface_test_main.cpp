// Test main for the video surface: a GUI application on the X display with
// the OpenGL scene graph, in the render loop named by --render-loop=basic or
// --render-loop=threaded (CTest runs every test in both).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <cstring>
#include <string>

#include "QmlAvModule.h"
#include "playback_test_support.h"
#include "surface_window.h"

#if defined(__SANITIZE_ADDRESS__)
// libVLC's plugins, the GL driver and Qt's platform plugin leave allocations
// behind at exit that cannot be told from others by name; memory errors are
// still reported.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--gtest_list_tests", 0) == 0) listing = true;
        const std::string prefix = "--render-loop=";
        if (arg.rfind(prefix, 0) == 0) {
            kovra::test::requestedRenderLoop() = arg.substr(prefix.size());
            qputenv("QSG_RENDER_LOOP", QByteArray::fromStdString(arg.substr(prefix.size())));
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time) needs no display.
    if (listing) return RUN_ALL_TESTS();

    // Never the software backend nor the RHI path: the surface draws with
    // OpenGL shaders, and the tests check that they really ran.
    qunsetenv("QT_QUICK_BACKEND");
    qunsetenv("QSG_RHI");
    qunsetenv("QSG_RHI_BACKEND");
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::OpenGL);

    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kovra-qmlav-surface-test"));
    // The meta-types (the fill mode in spied signals) come with the module.
    registerQmlAvModule();
    kovra::test::useOutputsWithoutDevices();
    return RUN_ALL_TESTS();
}
