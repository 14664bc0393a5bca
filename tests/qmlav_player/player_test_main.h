// main() for the Qt Test programs of the player types. The process gets a
// temporary location of its own, so that a test sees exactly the folders
// the objects make there, and the OpenGL scene graph is forced (never the
// software backend or the RHI path).
#ifndef KOVRA_TESTS_QMLAV_PLAYER_TEST_MAIN_H
#define KOVRA_TESTS_QMLAV_PLAYER_TEST_MAIN_H

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "gl_window_support.h"

#if defined(__SANITIZE_ADDRESS__) && defined(KOVRA_TEST_OPENS_WINDOWS)
// The X, D-Bus and OpenGL libraries keep blocks for the life of a process
// that opened windows, some from libraries unloaded before the leak report,
// so they cannot be told from others by name. Memory errors are still
// reported; the programs without windows keep the leak check. Include this
// header from one file of a program only.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

#if defined(__SANITIZE_ADDRESS__) && !defined(KOVRA_TEST_OPENS_WINDOWS)
// Without windows too, Qt's network bearer plugins open the D-Bus session
// bus, found through the X display when one is set; libdbus keeps those
// blocks till exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace kovra::test {

// False when the private temporary location cannot be made.
inline bool prepareTestProcess(QTemporaryDir& tempRoot) {
    if (!tempRoot.isValid()) return false;
    qputenv("TMPDIR", QFile::encodeName(tempRoot.path()));
    qunsetenv("QT_QUICK_BACKEND");
    qunsetenv("QSG_RHI");
    qunsetenv("QMLSCENE_DEVICE");
    return true;
}

}  // namespace kovra::test

// For the programs without windows; App is QCoreApplication.
#define KOVRA_PLAYER_TEST_MAIN(TestClass, App)                                             \
    int main(int argc, char** argv) {                                                      \
        QTemporaryDir tempRoot(QDir::tempPath() + QStringLiteral("/kovra-player-XXXXXX")); \
        if (!kovra::test::prepareTestProcess(tempRoot)) return 1;                          \
        App app(argc, argv);                                                               \
        app.setApplicationName(QStringLiteral("kovra-player-test"));                       \
        TestClass test;                                                                    \
        return QTest::qExec(&test, argc, argv);                                            \
    }

// For the programs that draw in windows, with the OpenGL scene graph.
#define KOVRA_PLAYER_WINDOW_TEST_MAIN(TestClass)                                           \
    int main(int argc, char** argv) {                                                      \
        QTemporaryDir tempRoot(QDir::tempPath() + QStringLiteral("/kovra-player-XXXXXX")); \
        if (!kovra::test::prepareTestProcess(tempRoot)) return 1;                          \
        kovra::test::useOpenGlSceneGraph();                                                \
        QGuiApplication app(argc, argv);                                                   \
        app.setApplicationName(QStringLiteral("kovra-player-test"));                       \
        TestClass test;                                                                    \
        return QTest::qExec(&test, argc, argv);                                            \
    }

#endif  // KOVRA_TESTS_QMLAV_PLAYER_TEST_MAIN_H
