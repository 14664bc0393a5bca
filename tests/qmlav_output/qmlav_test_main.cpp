// Test main for the playback objects: an application object without a
// display (the surfaces are Qt Quick items that are never shown) and a
// temporary location of the process's own, so that tests can see exactly the
// folders the objects create there.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "playback_test_support.h"

#if defined(__SANITIZE_THREAD__)
// Qt is not built with ThreadSanitizer, so the locks it takes while posting
// an event from a decoding thread to the GUI thread are invisible to it; what
// Qt allocates on one side and frees on the other then looks like a race.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt5Core.so.5\n"
           "race:libQt5Core.so.5\n";
}
#endif

#if defined(__SANITIZE_ADDRESS__) && defined(KOVRA_TESTS_LIBVLC_PLUGIN_LEAKS)
// libVLC's subtitle plugins leak small blocks and are unloaded before the
// leak report, so their leaks cannot be told from others by name. Memory
// errors are still reported; the frame-pool tests, which do not start
// libVLC, keep leak detection.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

int main(int argc, char** argv) {
    QTemporaryDir tempRoot(QDir::tempPath() + QStringLiteral("/kovra-qmlav-test-XXXXXX"));
    if (!tempRoot.isValid()) return 1;
    qputenv("TMPDIR", QFile::encodeName(tempRoot.path()));

    QCoreApplication app(argc, argv);
    kovra::test::useOutputsWithoutDevices();
    QCoreApplication::setApplicationName(QStringLiteral("kovra-qmlav-test"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
