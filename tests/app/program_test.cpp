// The real program under Xvfb with a window manager, driven as a user drives
// it: the window it opens and draws, its data folder, a second start in each
// of the window's states, a killed instance, and closing the window while a
// server announces itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <atomic>
#include <thread>

#include "app_test_support.h"
#include "datagram_sender.h"

namespace {

using kovra::apptest::IsolatedDisplay;
using kovra::apptest::Program;
using kovra::apptest::TestEnvironment;
using kovra::apptest::waitFor;

// Each test gets its own IsolatedDisplay and TestEnvironment. SetUp stops the test before any
// program starts if the display is not ready.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.ready()) << "no Xvfb with openbox"; }

    // DISPLAY points at the isolated display, and QT_QPA_PLATFORM is removed so an inherited
    // platform cannot override it. The locale variables are dropped and LANG is fixed to en_US, so
    // the program shows English texts.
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
        // The assignment inside the predicate keeps the last value polled. If waitFor gives up,
        // the returned string is empty, and callers assert on that.
        waitFor([&] { return !(window = display.visibleWindowOf(program.pid())).isEmpty(); });
        return window;
    }

    // The window's picture, taken from the X server.
    QImage grab(const QString& window) {
        const QString file = QDir(env.tempDir()).filePath("grab.png");
        QProcess ffmpeg;
        // The window's position is read from the X= and Y= lines of xdotool's shell output, and
        // its size comes from windowSize. A missing line leaves that coordinate at 0; for example,
        // "X=10" gives x = 10.
        const QString geometry = display.run("xdotool", {"getwindowgeometry", "--shell", window});
        int x = 0, y = 0;
        for (const QString& line : geometry.split('\n')) {
            if (line.startsWith("X=")) x = line.mid(2).toInt();
            if (line.startsWith("Y=")) y = line.mid(2).toInt();
        }
        const auto [w, h] = display.windowSize(window);
        // ffmpeg's x11grab grabs exactly one frame of the window's rectangle, using the input
        // "display+x,y", and writes it to grab.png.
        ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
                                QString("%1x%2").arg(w).arg(h), "-i",
                                QString("%1+%2,%3").arg(display.name()).arg(x).arg(y), "-frames:v",
                                "1", file});
        ffmpeg.waitForFinished(60000);
        // If the file cannot be read, the QImage is null, and the caller's polling loop checks for
        // that.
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
    // Grabbing repeats until both pixels match, because early frames may come before the scene is
    // drawn. The point (900,300) lies in the right pane and (100,400) in the left pane of the 1100
    // by 600 window.
    ASSERT_TRUE(waitFor([&] {
        picture = grab(window);
        return !picture.isNull() && picture.pixelColor(900, 300) == QColor("white") &&
               picture.pixelColor(100, 400) == QColor("#222f3e");
    })) << "right pane "
        << picture.pixelColor(900, 300).name().toStdString() << ", left pane "
        << picture.pixelColor(100, 400).name().toStdString();

    // Standard error is read only after the kill, so any qrc:/ or QML message printed at start
    // counts as a failure.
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
    // The ids cycle through srv-0 to srv-49, so the program keeps receiving updates for 50
    // distinct servers for as long as announcing is true.
    std::thread announcer([&] {
        for (int i = 0; announcing; ++i) {
            const std::string record =
                R"({"id":"srv-)" + std::to_string(i % 50) +
                R"(","displayName":"Server","systemType":"linux","ip":"127.0.0.1","port":8000})";
            if (kovra::test::sendDatagram(env.discoveryPort(), record)) ++sent;
        }
    });
    // Closing only once more than 2000 datagrams have gone out ensures the window is closed under
    // a steady stream of announcements.
    ASSERT_TRUE(waitFor([&] { return sent > 2000; }));
    // The --sync activation makes the alt+F4 that follows reach the program's window and not
    // another one.
    display.run("xdotool", {"windowactivate", "--sync", window});
    display.run("xdotool", {"key", "--clearmodifiers", "alt+F4"});
    // The announcer is stopped only after the exit, so datagrams keep arriving throughout
    // shutdown.
    const int status = program->waitForExit();
    announcing = false;
    announcer.join();
    EXPECT_EQ(status, 0) << program->standardError().toStdString();
}

// A second start while the window is in one of the window manager's states,
// perhaps minimised on top of it: the window comes back visible and active,
// in the state it had.
struct WindowStateCase {
    const char* name;
    QStringList states;  // asked of the window manager before the second start
    bool minimised;
};

// Names the case in gtest's failure messages.
void PrintTo(const WindowStateCase& c, std::ostream* out) { *out << c.name; }

class SecondStartTest : public ProgramTest,
                        public ::testing::WithParamInterface<WindowStateCase> {};

const QString kFullScreen = "_NET_WM_STATE_FULLSCREEN";
const QStringList kMaximised = {"_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT"};

INSTANTIATE_TEST_SUITE_P(
    WindowStates, SecondStartTest,
    ::testing::Values(WindowStateCase{"Normal", {}, false},
                      WindowStateCase{"Maximised", kMaximised, false},
                      WindowStateCase{"FullScreen", {kFullScreen}, false},
                      WindowStateCase{"Minimised", {}, true},
                      WindowStateCase{"MinimisedWhileMaximised", kMaximised, true},
                      WindowStateCase{"MinimisedInFullScreen", {kFullScreen}, true}),
    [](const ::testing::TestParamInfo<WindowStateCase>& info) { return info.param.name; });

TEST_P(SecondStartTest, EndsWithZeroAndBringsTheWindowBackInItsState) {
    const WindowStateCase& c = GetParam();
    auto program = startProgram();
    const QString window = waitForWindow(*program);
    ASSERT_FALSE(window.isEmpty());
    // States are requested only after the window has its starting size, so the size checks that
    // follow see the change.
    ASSERT_TRUE(waitFor([&] { return display.windowSize(window) == std::make_pair(1100, 600); }));
    if (!c.states.isEmpty()) {
        ASSERT_TRUE(display.requestWindowStates(window, true, c.states));
        ASSERT_TRUE(waitFor([&] {
            const QStringList states = display.windowStates(window);
            for (const QString& state : c.states)
                if (!states.contains(state)) return false;
            // The wait ends when every requested state is reported and the width has become 1920.
            return display.windowSize(window).first == 1920;
        })) << display.windowStates(window).join(' ').toStdString();
    }
    // These values are the expectations after the second start. FOCUSED is removed because focus
    // moves to the other window and back.
    const std::pair<int, int> size = display.windowSize(window);
    QStringList states = display.windowStates(window);
    states.removeAll("_NET_WM_STATE_FOCUSED");

    // Another window takes the focus, so that the window's activation shows
    // when the running program has answered the second start.
    Program other("xev", {"-name", "kovra-other-window", "-geometry", "200x100+10+10"},
                  programEnvironment());
    QString otherWindow;
    ASSERT_TRUE(waitFor([&] {
        otherWindow =
            display.run("xdotool", {"search", "--name", "^kovra-other-window$"}).trimmed();
        return !otherWindow.isEmpty();
    }));
    display.run("xdotool", {"windowactivate", "--sync", otherWindow});
    // The test waits until the other window is active, so a later activation of the program's
    // window can only come from the second start.
    ASSERT_TRUE(waitFor(
        [&] { return display.run("xdotool", {"getactivewindow"}).trimmed() == otherWindow; }));
    if (c.minimised) {
        display.run("xdotool", {"windowminimize", "--sync", window});
        // Once minimised, the window is no longer reported as visible.
        ASSERT_TRUE(waitFor([&] { return display.visibleWindowOf(program->pid()).isEmpty(); }));
    }

    auto second = startProgram();
    // The second start must exit with 0 while the first keeps running, and the running copy must
    // bring its window back.
    EXPECT_EQ(second->waitForExit(), 0) << second->standardError().toStdString();
    EXPECT_TRUE(
        waitFor([&] { return display.run("xdotool", {"getactivewindow"}).trimmed() == window; }));
    EXPECT_TRUE(waitFor([&] { return display.visibleWindowOf(program->pid()) == window; }))
        << display.visibleWindowOf(program->pid()).toStdString();
    // The window manager has taken every request made before the activation.
    QStringList after = display.windowStates(window);
    after.removeAll("_NET_WM_STATE_FOCUSED");
    // Comparing the joined strings shows both state lists in a failure message. The comparison
    // depends on the order in which windowStates reports them.
    EXPECT_EQ(after.join(' ').toStdString(), states.join(' ').toStdString());
    EXPECT_TRUE(waitFor([&] { return display.windowSize(window) == size; }))
        << display.windowSize(window).first << "x" << display.windowSize(window).second;
}

// After a hard kill, a new start must open its own window instead of behaving like a second start.
// A waitForExit of 0 ms returning -2 shows it is still running.
TEST_F(ProgramTest, AfterTheRunningCopyIsKilledANewStartOpensAWindow) {
    auto program = startProgram();
    ASSERT_FALSE(waitForWindow(*program).isEmpty());
    program->killHard();

    auto next = startProgram();
    EXPECT_FALSE(waitForWindow(*next).isEmpty()) << next->standardError().toStdString();
    EXPECT_EQ(next->waitForExit(std::chrono::milliseconds(0)), -2);  // still running
}

}  // namespace
