// Main of the shell's in-process tests: each test runs in a process of its
// own (CTest), with its own data, runtime and temporary folders and discovery
// port, and the program's identity; no window is shown.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "Startup.h"
#include "app_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
// Qt's offscreen platform never frees its screen; everything of ours (the
// core's results above all) is still checked.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n";
}
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    kovra::apptest::TestEnvironment environment;
    environment.applyToThisProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    kovra::startup::setApplicationIdentity();
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
