// The real program under Xvfb with a window manager, driven as a user drives
// it: the window it opens and draws, its data folder, a second start, a
// killed instance, and closing the window while a server announces itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <atomic>
#include <thread>

#include "app_test_support.h"
#include "datagram_sender.h"

namespace {

using kovra::apptest::IsolatedDisplay;
using kovra::apptest::Program;
using kovra::apptest::TestEnvironment;
using kovra::apptest::waitFor;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.ready()) << "no Xvfb with openbox"; }

    QProcessEnvironment programEnvironment() const {
        QProcessEnvironment e = env.processEnvironment();
        e.insert("DISPLAY", display.name());
        e.remove("QT_QPA_PLATFORM");
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) e.remove(name);
        e.insert("LANG", "en_US.UTF-8");
        return e;
    }

    std::unique_ptr<Program> startProgram() {
        return std::make_unique<Program>(KOVRA_PROGRAM, QStringList{}, programEnvironment());
    }

    // The program's visible window, once it is mapped.
    QString waitForWindow(Program& program) {
        QString window;
        waitFor([&] { return !(window = display.visibleWindowOf(program.pid())).isEmpty(); });
        return window;
    }

    // The window's picture, taken from the X server.
    QImage grab(const QString& window) {
        const QString file = QDir(env.tempDir()).filePath("grab.png");
        QProcess ffmpeg;
        const QString geometry = display.run("xdotool", {"getwindowgeometry", "--shell", window});
        int x = 0, y = 0;
        for (const QString& line : geometry.split('\n')) {
            if (line.startsWith("X=")) x = line.mid(2).toInt();
            if (line.startsWith("Y=")) y = line.mid(2).toInt();
        }
        const auto [w, h] = display.windowSize(window);
        ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
                                QString("%1x%2").arg(w).arg(h), "-i",
                                QString("%1+%2,%3").arg(display.name()).arg(x).arg(y), "-frames:v",
                                "1", file});
        ffmpeg.waitForFinished(60000);
        return QImage(file);
    }

    IsolatedDisplay display;
    TestEnvironment env;
};

TEST_F(ProgramTest, OpensItsWindowAt1100By600AndKeepsItsDatabaseInTheDataFolder) {
    auto program = startProgram();
    const QString window = waitForWindow(*program);
    ASSERT_FALSE(window.isEmpty()) << program->standardError().toStdString();
    EXPECT_EQ(display.windowSize(window), std::make_pair(1100, 600));
    // The product picture is the window's icon.
    EXPECT_TRUE(display.run("xprop", {"-id", window, "-notype", "32c", "_NET_WM_ICON"})
                    .startsWith("_NET_WM_ICON = 256, 256, "));
    EXPECT_TRUE(waitFor([&] { return QFile::exists(env.appDataFolder() + "/kovra.db"); }));
    EXPECT_TRUE(QDir(env.runtimeDir() + "/tmp/thumbnail").exists());

    // The scene is drawn: the white right pane beside the dark left pane.
    QImage picture;
    ASSERT_TRUE(waitFor([&] {
        picture = grab(window);
        return !picture.isNull() && picture.pixelColor(900, 300) == QColor("white") &&
               picture.pixelColor(100, 400) == QColor("#222f3e");
    })) << "right pane "
        << picture.pixelColor(900, 300).name().toStdString() << ", left pane "
        << picture.pixelColor(100, 400).name().toStdString();

    program->killHard();
    const QString errors = program->standardError();
    EXPECT_FALSE(errors.contains("qrc:/")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("QML")) << errors.toStdString();
}

TEST_F(ProgramTest, ClosingTheWindowEndsWithZeroWhileAServerAnnounces) {
    auto program = startProgram();
    const QString window = waitForWindow(*program);
    ASSERT_FALSE(window.isEmpty());

    std::atomic<bool> announcing{true};
    std::atomic<int> sent{0};
    std::thread announcer([&] {
        for (int i = 0; announcing; ++i) {
            const std::string record =
                R"({"id":"srv-)" + std::to_string(i % 50) +
                R"(","displayName":"Server","systemType":"linux","ip":"127.0.0.1","port":8000})";
            if (kovra::test::sendDatagram(env.discoveryPort(), record)) ++sent;
        }
    });
    ASSERT_TRUE(waitFor([&] { return sent > 2000; }));
    display.run("xdotool", {"windowactivate", "--sync", window});
    display.run("xdotool", {"key", "--clearmodifiers", "alt+F4"});
    const int status = program->waitForExit();
    announcing = false;
    announcer.join();
    EXPECT_EQ(status, 0) << program->standardError().toStdString();
}

TEST_F(ProgramTest, SecondStartEndsWithZeroAndBringsTheWindowBack) {
    auto program = startProgram();
    const QString window = waitForWindow(*program);
    ASSERT_FALSE(window.isEmpty());
    display.run("xdotool", {"windowminimize", "--sync", window});
    ASSERT_TRUE(waitFor([&] { return display.visibleWindowOf(program->pid()).isEmpty(); }));

    auto second = startProgram();
    EXPECT_EQ(second->waitForExit(), 0) << second->standardError().toStdString();
    EXPECT_EQ(waitForWindow(*program), window);
    EXPECT_TRUE(
        waitFor([&] { return display.run("xdotool", {"getactivewindow"}).trimmed() == window; }));
}

TEST_F(ProgramTest, AfterTheRunningCopyIsKilledANewStartOpensAWindow) {
    auto program = startProgram();
    ASSERT_FALSE(waitForWindow(*program).isEmpty());
    program->killHard();

    auto next = startProgram();
    EXPECT_FALSE(waitForWindow(*next).isEmpty()) << next->standardError().toStdString();
    EXPECT_EQ(next->waitForExit(std::chrono::milliseconds(0)), -2);  // still running
}

}  // namespace
