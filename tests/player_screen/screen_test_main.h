// main() for the player screen's test programs: private folders, discovery
// port and update check, the OpenGL scene graph, a widget application (the
// subtitle file dialog is Qt's widget dialog) and the program's playback
// configuration, with outputs that need no device.
#ifndef KOVRA_TESTS_PLAYER_SCREEN_SCREEN_TEST_MAIN_H
#define KOVRA_TESTS_PLAYER_SCREEN_SCREEN_TEST_MAIN_H

#include <QApplication>
#include <QtTest/QTest>

#include "Startup.h"
#include "gl_window_support.h"
#include "playback_test_support.h"
#include "private_locations.h"

#define KOVRA_SCREEN_TEST_MAIN(TestClass)          \
    int main(int argc, char** argv) {              \
        kovra::test::PrivateLocations locations;   \
        locations.applyToThisProcess();            \
        kovra::test::useOpenGlSceneGraph();        \
        QApplication app(argc, argv);              \
        kovra::startup::configurePlaybackModule(); \
        kovra::test::useOutputsWithoutDevices();   \
        TestClass test;                            \
        return QTest::qExec(&test, argc, argv);    \
    }

#endif  // KOVRA_TESTS_PLAYER_SCREEN_SCREEN_TEST_MAIN_H
