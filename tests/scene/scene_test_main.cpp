// Test main for the scene: every test runs in its own process (CTest runs one
// test per process), which gets its own data, runtime and temporary folders and
// its own discovery port before Qt or the core reads them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "Startup.h"
#include "free_udp_port.h"

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0) listing = true;
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (listing) return RUN_ALL_TESTS();

    QTemporaryDir base;
    base.setAutoRemove(true);
    for (const char* folder : {"data", "runtime", "tmp"}) QDir(base.path()).mkpath(folder);
    QFile::setPermissions(base.path() + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_DATA_HOME", QFile::encodeName(base.path() + "/data"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base.path() + "/runtime"));
    qputenv("TMPDIR", QFile::encodeName(base.path() + "/tmp"));
    qputenv("KOVRA_DISCOVERY_PORT", QByteArray::number(kovra::test::freeUdpPort()));
    // Never the software backend: masks and shaders are drawn with OpenGL.
    qunsetenv("QT_QUICK_BACKEND");

    kovra::startup::setApplicationIdentity();
    QApplication app(argc, argv);
    kovra::startup::configurePlaybackModule();
    QDir().mkpath(kovra::startup::dataFolder());
    return RUN_ALL_TESTS();
}
