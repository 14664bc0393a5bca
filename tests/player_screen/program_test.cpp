// The real program as a user plays a file: a media server announces itself,
// its shared folder opens, a click on the file's tile plays it in the player
// screen (the window takes the picture's height), and the close button in the
// header ends it (the window gets its height back, the folder shows again);
// full screen from a double click on the picture stays when the program is
// started again.
// Input through xdotool on the program's window under its own Xvfb and
// openbox; results checked in screenshots kept in the build folder
// (tests/player_screen/screenshots/) for a look by eye.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <nlohmann/json.hpp>
#include <string>

#include "datagram_sender.h"
#include "free_udp_port.h"
#include "private_locations.h"
#include "program_session.h"
#include "qt_wait.h"
#include "test_media_server.h"

namespace kovra::test {
namespace {

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 40 && std::abs(a.green() - b.green()) <= 40 &&
           std::abs(a.blue() - b.blue()) <= 40;
}

// The program's window as it is now: the session's own grab keeps to the
// window's first size.
QImage grabWindow(const ProgramSession& program) {
    const QString info = run("xwininfo", {"-id", program.windowId()});
    const QRegularExpression width("Width: (\\d+)"), height("Height: (\\d+)");
    const int w = width.match(info).captured(1).toInt();
    const int h = height.match(info).captured(1).toInt();
    const QPoint origin = windowOrigin(program.windowId());
    if (w <= 0 || h <= 0) return QImage();
    return QGuiApplication::primaryScreen()->grabWindow(0, origin.x(), origin.y(), w, h).toImage();
}

// The clip's four quadrants over the whole 1100 by 825 window.
bool showsQuadrants(const QImage& image) {
    return image.height() == 825 && near(image.pixelColor(275, 206), Qt::red) &&
           near(image.pixelColor(825, 206), QColor(0, 255, 0)) &&
           near(image.pixelColor(275, 619), Qt::blue) &&
           near(image.pixelColor(825, 619), Qt::white);
}

// The program with a media server whose folder holds the 640x480 clip.
class PlayerScreenProgram : public ::testing::Test {
protected:
    PlayerScreenProgram() : discoveryPort(freeUdpPort()), program(home.path(), discoveryPort) {}

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        server.setListing("", 200, nlohmann::json({entry("Movies", "/m", true, "d0")}).dump());
        server.setListing("/m", 200,
                          nlohmann::json({entry("Series", "/m/Series", true, "d1"),
                                          entry("clip.mp4", "/m/clip.mp4", false, "f1")})
                              .dump());
        server.addThumbnail("f1", redPng());
        server.addPlaybackFile("f1", KOVRA_PLAYER_SCREEN_MEDIA_DIR "/screen_640x480.mp4");
        server.start();
        ASSERT_TRUE(program.start()) << program.output().toStdString();
        program.moveTo(1000, 500);
    }

    // As a user plays it: the announced server's row, its shared folder, the
    // clip's tile; playing once the picture fills the window fitted to 1100
    // by 825.
    void playTheClip() {
        const std::string datagram =
            nlohmann::json{{"id", "den"},           {"displayName", "Den Server"},
                           {"systemType", "linux"}, {"ip", "127.0.0.1"},
                           {"port", server.port()}, {"Life", 3}}
                .dump();
        QObject::connect(&announcer, &QTimer::timeout,
                         [this, datagram] { sendDatagram(uint16_t(discoveryPort), datagram); });
        sendDatagram(uint16_t(discoveryPort), datagram);
        announcer.start(1000);
        // The server's row below "Local Share": the row under it before the
        // server shows is the live broadcast's.
        ASSERT_TRUE(waitFor([&] { return serverRows(program.grab()) == 1; }));
        program.click(100, 63 + 24);
        program.moveTo(1000, 500);
        ASSERT_TRUE(waitFor([&] { return sharedFolderRowShown(program.grab()); }))
            << (keep(program.grab(), "not-opened"), "requests:\n") << requests();
        program.click(100, 40 + 24);
        program.moveTo(1000, 500);

        // The file's tile with its red thumbnail.
        ASSERT_TRUE(waitFor([&] {
            return program.grab().pixelColor(200 + 20 + 95, 30 + 80 + 10 + 59) == QColor(Qt::red);
        })) << (keep(program.grab(), "no-tile"), program.output().toStdString())
            << "\nrequests:\n"
            << requests();
        keep(program.grab(), "folder");
        program.click(200 + 20 + 95, 30 + 80 + 10 + 59);

        QImage playing;
        ASSERT_TRUE(waitFor([&] {
            playing = grabWindow(program);
            return showsQuadrants(playing);
        })) << (keep(playing, "not-playing"), playing.width())
            << "x" << playing.height() << "\n"
            << program.output().toStdString() << "\nrequests:\n"
            << requests();
        keep(playing, "playing");
    }

    // The server's request log, one target a line.
    std::string requests() const { return requestLog(server.requestTargets()); }

    QTemporaryDir home;
    const int discoveryPort;
    TestMediaServer server;
    ProgramSession program;
    QTimer announcer;
};

TEST_F(PlayerScreenProgram, PlaysAFileFromTheFolderAndClosesAgain) {
    ASSERT_NO_FATAL_FAILURE(playTheClip());

    // A movement shows the header; its close button ends playback.
    program.moveTo(500, 400);
    program.moveTo(520, 410);
    const QColor header("#28384b");
    const auto headerShown = [&] {
        const QColor c = grabWindow(program).pixelColor(600, 23);
        return std::abs(c.red() - header.red()) <= 12 && std::abs(c.blue() - header.blue()) <= 12;
    };
    ASSERT_TRUE(waitFor(headerShown)) << (keep(grabWindow(program), "no-overlay"), "");
    keep(grabWindow(program), "overlay");
    // Left alone, the header hides two seconds after the movement, perhaps
    // before the click. The pointer over it holds it: moved over the close
    // button until a move made while the header showed has it still showing.
    bool shownBefore = false;
    int moves = 0;
    ASSERT_TRUE(waitFor([&] {
        program.moveTo(30 + 20 + moves++ % 2, 23);
        const bool shown = headerShown();
        const bool held = shownBefore && shown;
        shownBefore = shown;
        return held;
    })) << (keep(grabWindow(program), "overlay-not-held"), "");
    program.click(30 + 20, 23);

    // Closed: the window is 600 high again and shows the folder with its tile.
    QImage closed;
    ASSERT_TRUE(waitFor([&] {
        closed = grabWindow(program);
        return closed.height() == 600 &&
               closed.pixelColor(200 + 20 + 95, 30 + 80 + 10 + 59) == QColor(Qt::red);
    })) << closed.width()
        << "x" << closed.height();
    keep(closed, "closed");
}

// Full screen from a double click on the picture outlives a second start of
// the program, which brings the window to the front.
TEST_F(PlayerScreenProgram, FullScreenFromADoubleClickStaysOnASecondStart) {
    ASSERT_NO_FATAL_FAILURE(playTheClip());
    const QString window = program.windowId();
    const QPoint origin = windowOrigin(window);
    run("xdotool",
        {"mousemove", "--sync", QString::number(origin.x() + 550),
         QString::number(origin.y() + 400), "click", "--repeat", "2", "--delay", "80", "1"});
    const QSize screen = QGuiApplication::primaryScreen()->size();
    auto fullScreen = [&] {
        const QImage image = grabWindow(program);
        return image.size() == screen &&
               run("xprop", {"-id", window, "_NET_WM_STATE"}).contains("_NET_WM_STATE_FULLSCREEN");
    };
    ASSERT_TRUE(waitFor(fullScreen));

    // Another window takes the focus, so that the window's activation shows
    // when the program has answered the second start.
    QProcess other;
    other.start("xev", {"-name", "kovra-other-window", "-geometry", "200x100+10+10"});
    QString otherWindow;
    ASSERT_TRUE(waitFor([&] {
        otherWindow = run("xdotool", {"search", "--name", "^kovra-other-window$"});
        return !otherWindow.isEmpty();
    }));
    run("xdotool", {"windowactivate", "--sync", otherWindow});
    ASSERT_TRUE(waitFor([&] { return run("xdotool", {"getactivewindow"}) == otherWindow; }));

    QProcess second;
    QProcessEnvironment environment = privateEnvironment(home.path(), uint16_t(discoveryPort));
    environment.insert("LANG", "C.UTF-8");
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(KOVRA_PROGRAM), QStringList());
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();

    EXPECT_TRUE(waitFor([&] { return run("xdotool", {"getactivewindow"}) == window; }));
    EXPECT_TRUE(fullScreen());
    // The picture, 1440 by 1080 in the middle of the screen.
    QImage picture;
    EXPECT_TRUE(waitFor([&] {
        picture = grabWindow(program);
        return picture.size() == screen && near(picture.pixelColor(600, 270), Qt::red) &&
               near(picture.pixelColor(1320, 270), QColor(0, 255, 0)) &&
               near(picture.pixelColor(600, 810), Qt::blue) &&
               near(picture.pixelColor(1320, 810), Qt::white);
    })) << picture.width()
        << "x" << picture.height();
    keep(picture, "full-screen-after-a-second-start");
    other.kill();
    other.waitForFinished();
}

}  // namespace
}  // namespace kovra::test

int main(int argc, char** argv) { return kovra::test::runProgramTests(argc, argv); }
