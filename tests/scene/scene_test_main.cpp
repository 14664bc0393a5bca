// Test main for the scene: every test runs in its own process (CTest runs one
// test per process), which gets its own data, runtime and temporary folders and
// its own discovery port before Qt or the core reads them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <string>

#include "Startup.h"
#include "playback_test_support.h"
#include "private_locations.h"

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0) listing = true;
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (listing) return RUN_ALL_TESTS();

    kovra::test::PrivateLocations locations;
    locations.applyToThisProcess();
    // Never the software backend: masks and shaders are drawn with OpenGL.
    qunsetenv("QT_QUICK_BACKEND");

    kovra::startup::setApplicationIdentity();
    QApplication app(argc, argv);
    kovra::startup::configurePlaybackModule();
    kovra::test::useOutputsWithoutDevices();
    QDir().mkpath(kovra::startup::dataFolder());
    return RUN_ALL_TESTS();
}
