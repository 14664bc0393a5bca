// The real program as a user plays a file: a media server announces itself,
// its shared folder opens, a click on the file's tile plays it in the player
// screen (the window takes the picture's height), and the close button in the
// header ends it (the window gets its height back, the folder shows again).
// Input through xdotool on the program's window under its own Xvfb and
// openbox; results checked in screenshots kept in the build folder
// (tests/player_screen/screenshots/) for a look by eye.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <nlohmann/json.hpp>
#include <string>

#include "datagram_sender.h"
#include "free_udp_port.h"
#include "program_session.h"
#include "qt_wait.h"
#include "test_media_server.h"

namespace kovra::test {
namespace {

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 40 && std::abs(a.green() - b.green()) <= 40 &&
           std::abs(a.blue() - b.blue()) <= 40;
}

void keep(const QImage& image, const QString& name) {
    QDir().mkpath(KOVRA_SCREENSHOT_DIR);
    image.save(QStringLiteral(KOVRA_SCREENSHOT_DIR "/%1.png").arg(name));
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

TEST(PlayerScreenProgram, PlaysAFileFromTheFolderAndClosesAgain) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const int discoveryPort = freeUdpPort();

    TestMediaServer server;
    server.setListing("", 200, nlohmann::json({entry("Movies", "/m", true, "d0")}).dump());
    server.setListing("/m", 200,
                      nlohmann::json({entry("Series", "/m/Series", true, "d1"),
                                      entry("clip.mp4", "/m/clip.mp4", false, "f1")})
                          .dump());
    server.addThumbnail("f1", redPng());
    server.addPlaybackFile("f1", KOVRA_PLAYER_SCREEN_MEDIA_DIR "/screen_640x480.mp4");
    server.start();

    ProgramSession program(home.path(), discoveryPort);
    ASSERT_TRUE(program.start()) << program.output().toStdString();
    program.moveTo(1000, 500);

    // The announcement brings the server's row; it opens the shared folders.
    const std::string datagram =
        nlohmann::json{{"id", "den"},       {"displayName", "Den Server"}, {"systemType", "linux"},
                       {"ip", "127.0.0.1"}, {"port", server.port()},       {"Life", 3}}
            .dump();
    QTimer announcer;
    QObject::connect(&announcer, &QTimer::timeout,
                     [&] { sendDatagram(uint16_t(discoveryPort), datagram); });
    sendDatagram(uint16_t(discoveryPort), datagram);
    announcer.start(1000);
    const QColor row("#324151");
    ASSERT_TRUE(waitFor([&] { return program.grab().pixelColor(196, 63 + 24) == row; }));
    program.click(100, 63 + 24);
    program.moveTo(1000, 500);
    ASSERT_TRUE(waitFor([&] { return program.grab().pixelColor(196, 40 + 24) == row; }));
    program.click(100, 40 + 24);
    program.moveTo(1000, 500);

    // The file's tile with its red thumbnail.
    ASSERT_TRUE(waitFor([&] {
        return program.grab().pixelColor(200 + 20 + 95, 30 + 80 + 10 + 59) == QColor(Qt::red);
    }));
    keep(program.grab(), "folder");
    program.click(200 + 20 + 95, 30 + 80 + 10 + 59);

    // Playing: the picture fills the window, fitted to 1100 by 825.
    QImage playing;
    ASSERT_TRUE(waitFor([&] {
        playing = grabWindow(program);
        return showsQuadrants(playing);
    })) << (keep(playing, "not-playing"), playing.width())
        << "x" << playing.height() << "\n"
        << program.output().toStdString() << "\nrequests:\n"
        << [&] {
               std::string t;
               for (const auto& r : server.requestTargets()) t += r + "\n";
               return t;
           }();
    keep(playing, "playing");

    // A movement shows the header; its close button ends playback.
    program.moveTo(500, 400);
    program.moveTo(520, 410);
    const QColor header("#28384b");
    ASSERT_TRUE(waitFor([&] {
        const QColor c = grabWindow(program).pixelColor(600, 23);
        return std::abs(c.red() - header.red()) <= 12 && std::abs(c.blue() - header.blue()) <= 12;
    }));
    keep(grabWindow(program), "overlay");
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

}  // namespace
}  // namespace kovra::test

int main(int argc, char** argv) { return kovra::test::runProgramTests(argc, argv); }
