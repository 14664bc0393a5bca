// main() for the player screen's test programs: a private temporary, data
// and runtime location, the OpenGL scene graph, a widget application (the
// subtitle file dialog is Qt's widget dialog) and the program's playback
// configuration.
#ifndef KOVRA_TESTS_PLAYER_SCREEN_SCREEN_TEST_MAIN_H
#define KOVRA_TESTS_PLAYER_SCREEN_SCREEN_TEST_MAIN_H

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "Startup.h"
#include "gl_window_support.h"

#define KOVRA_SCREEN_TEST_MAIN(TestClass)                                                       \
    int main(int argc, char** argv) {                                                           \
        QTemporaryDir tempRoot(QDir::tempPath() + QStringLiteral("/kovra-screen-XXXXXX"));      \
        if (!tempRoot.isValid()) return 1;                                                      \
        for (const char* name : {"TMPDIR", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {               \
            const QString dir = tempRoot.path() + QLatin1Char('/') + QLatin1String(name);       \
            QDir().mkpath(dir);                                                                 \
            QFile::setPermissions(                                                              \
                dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); \
            qputenv(name, QFile::encodeName(dir));                                              \
        }                                                                                       \
        kovra::test::useOpenGlSceneGraph();                                                     \
        QApplication app(argc, argv);                                                           \
        kovra::startup::configurePlaybackModule();                                              \
        TestClass test;                                                                         \
        return QTest::qExec(&test, argc, argv);                                                 \
    }

#endif  // KOVRA_TESTS_PLAYER_SCREEN_SCREEN_TEST_MAIN_H
