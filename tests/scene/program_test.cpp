// The real program, as a user meets it: an announced server gets a row, a
// folder opens with its tiles, and a server added by hand is still there after
// a restart. Input through xdotool; results checked in screenshots, which are
// kept in the build folder (tests/scene/screenshots/) for a look by eye.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <vector>

#include "datagram_sender.h"
#include "free_udp_port.h"
#include "generated_thumbnail.h"
#include "program_session.h"
#include "qt_wait.h"
#include "test_media_server.h"

namespace kovra::test {
namespace {

std::string announcement(const std::string& id, const std::string& name, int port) {
    return nlohmann::json{{"id", id},          {"displayName", name}, {"systemType", "linux"},
                          {"ip", "127.0.0.1"}, {"port", port},        {"Life", 3}}
        .dump();
}

std::string listing(const std::vector<nlohmann::json>& entries) {
    return nlohmann::json(entries).dump();
}

// The count of thumbnail requests once a second has passed without a new one.
size_t settledThumbnailCount(const TestMediaServer& server) {
    size_t asked = server.thumbnailRequestCount();
    for (int quiet = 0; quiet < 5;) {
        QTest::qWait(200);
        const size_t now = server.thumbnailRequestCount();
        quiet = now == asked ? quiet + 1 : 0;
        asked = now;
    }
    return asked;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        discoveryPort = freeUdpPort();
    }

    // Announces like a media server on the LAN, once a second while the test waits.
    void announceEverySecond(const std::string& datagram) {
        announcer.setInterval(1000);
        QObject::connect(&announcer, &QTimer::timeout,
                         [this, datagram] { sendDatagram(uint16_t(discoveryPort), datagram); });
        sendDatagram(uint16_t(discoveryPort), datagram);
        announcer.start();
    }

    QTemporaryDir home;
    int discoveryPort = 0;
    QTimer announcer;
};

TEST_F(Program, AnnouncedServerGetsARowAndItsFolderOpensWithTiles) {
    TestMediaServer server;
    server.setListing("", 200, listing({entry("Movies", "/m", true, "d0")}));
    server.setListing("/m", 200,
                      listing({entry("Series", "/m/Series", true, "d1"),
                               entry("clip.mp4", "/m/clip.mp4", false, "f1"),
                               entry("other.mp4", "/m/other.mp4", false, "f2")}));
    server.addThumbnail("f1", redPng());
    server.start();

    ProgramSession program(home.path(), discoveryPort);
    ASSERT_TRUE(program.start()) << program.output().toStdString();
    program.moveTo(1000, 500);
    keep(program.grab(), "start");
    ASSERT_TRUE(waitFor([&] { return serverRows(program.grab()) == 0; }));

    announceEverySecond(announcement("den", "Den Server", server.port()));
    ASSERT_TRUE(waitFor([&] { return serverRows(program.grab()) == 1; }));
    keep(program.grab(), "announced");

    // The server's row, then its shared folder.
    program.click(100, 63 + 24);
    program.moveTo(1000, 500);  // rows under the pointer take the hover colour
    ASSERT_TRUE(waitFor([&] { return server.requestCount() >= 2; }));  // password check, roots
    ASSERT_TRUE(waitFor([&] { return leftPaneRowAt(program.grab(), 40 + 24); }));
    keep(program.grab(), "opened");
    program.click(100, 40 + 24);
    program.moveTo(1000, 500);

    // A folder tile, then 10 pixels lower the file tile with its thumbnail.
    ASSERT_TRUE(waitFor([&] {
        return program.grab().pixelColor(200 + 20 + 95, 30 + 80 + 10 + 59) == QColor(Qt::red);
    }));
    const QImage tiles = program.grab();
    keep(tiles, "folder");
    const QColor folderIcon = tiles.pixelColor(200 + 20 + 30, 30 + 40);
    EXPECT_GT(folderIcon.blue(), folderIcon.red() + 40) << folderIcon.name().toStdString();
    // The second file has no thumbnail: its placeholder is drawn in the same blues.
    int bluish = 0;
    for (int y = 120 + 10; y < 120 + 118; ++y)
        for (int x = 430 + 5; x < 430 + 185; ++x) {
            const QColor c = tiles.pixelColor(x, y);
            if (c.blue() > c.red() + 40 && c.green() > c.red()) ++bluish;
        }
    EXPECT_GT(bluish, 500);
}

TEST_F(Program, BigFolderAsksOnlyForThumbnailsNearTheViewAndOnlyOnce) {
    constexpr int kFiles = 10000;
    TestMediaServer server;
    server.setListing("", 200, listing({entry("Big", "/big", true, "d0")}));
    std::vector<nlohmann::json> files;
    for (int i = 0; i < kFiles; ++i)
        files.push_back(entry("Episode " + std::to_string(i) + ".mkv", "/big/" + std::to_string(i),
                              false, "f" + std::to_string(i)));
    server.setListing("/big", 200, listing(files));
    server.setGeneratedThumbnails(true);
    server.start();

    ProgramSession program(home.path(), discoveryPort);
    ASSERT_TRUE(program.start()) << program.output().toStdString();
    program.moveTo(1000, 500);
    announceEverySecond(announcement("den", "Den Server", server.port()));
    ASSERT_TRUE(waitFor([&] { return serverRows(program.grab()) == 1; }));
    program.click(100, 63 + 24);
    program.moveTo(1000, 500);
    ASSERT_TRUE(waitFor([&] { return leftPaneRowAt(program.grab(), 40 + 24); }));

    // The first file tile, below the empty flow of folders, shows its own picture.
    const QColor first(QRgb(generatedThumbnailColour("f0")));
    const auto showsFirst = [&] {
        const QColor seen = program.grab().pixelColor(200 + 20 + 95, 30 + 10 + 59);
        return std::abs(seen.red() - first.red()) + std::abs(seen.green() - first.green()) +
                   std::abs(seen.blue() - first.blue()) <=
               24;
    };
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit == 0 ? "opened" : "opened again");
        const size_t before = server.thumbnailRequestCount();
        program.click(100, 40 + 24);  // the shared folder
        if (visit == 1) {
            // The pane keeps its scroll position: back to the top with the wheel.
            program.moveTo(600, 300);
            run("xdotool", {"click", "--repeat", "80", "--delay", "30", "4"});
        }
        program.moveTo(1000, 500);
        ASSERT_TRUE(waitFor(showsFirst));
        keep(program.grab(), visit == 0 ? "big-folder" : "big-folder-again");
        const size_t asked = settledThumbnailCount(server);
        if (visit == 0) {
            EXPECT_GT(asked - before, 0u);
            EXPECT_LT(asked - before, 500u);  // a few screens of tiles, not the folder
            // Down the folder with the wheel, past more pictures than Qt keeps in memory.
            program.moveTo(600, 300);
            run("xdotool", {"click", "--repeat", "60", "--delay", "30", "5"});
            settledThumbnailCount(server);
        } else {
            EXPECT_EQ(asked, before);  // every tile near the view is in the cache
        }
    }
}

TEST_F(Program, ServerAddedByHandIsStillThereAfterARestart) {
    TestMediaServer server;
    server.start();
    {
        ProgramSession program(home.path(), discoveryPort);
        ASSERT_TRUE(program.start()) << program.output().toStdString();
        program.moveTo(1000, 500);
        ASSERT_TRUE(waitFor([&] { return serverRows(program.grab()) == 0; }));

        program.click(180, 20);  // Add Device
        QString dialog;
        ASSERT_TRUE(waitFor([&] {
            dialog = run("xdotool", {"search", "--onlyvisible", "--name", "^Add Device$"});
            return !dialog.isEmpty();
        }));
        run("xdotool", {"windowactivate", "--sync", dialog.section('\n', 0, 0)});
        const QPoint origin = windowOrigin(dialog.section('\n', 0, 0));
        const int x = origin.x(), y = origin.y();
        // The address field, then Tab to the port, Tab to Save.
        run("xdotool", {"mousemove", "--sync", QString::number(x + 250), QString::number(y + 30),
                        "click", "1"});
        program.type("127.0.0.1");
        program.key("Tab");
        program.key("ctrl+a");
        program.type(QString::number(server.port()));
        program.key("Tab");
        program.key("space");

        ASSERT_TRUE(waitFor([&] { return serverRows(program.grab()) == 1; }));
        keep(program.grab(), "added");
        program.stop();
    }

    ProgramSession again(home.path(), discoveryPort);
    ASSERT_TRUE(again.start()) << again.output().toStdString();
    again.moveTo(1000, 500);
    // The stored servers are shown with the core's first report: an announcement.
    announceEverySecond(announcement("den", "Den Server", server.port()));
    ASSERT_TRUE(waitFor([&] { return serverRows(again.grab()) == 2; }));
    keep(again.grab(), "restarted");

    // The added row opens its server: the password check reaches it.
    server.clearRequests();
    again.click(100, 63 + 49 + 24);
    EXPECT_TRUE(waitFor([&] { return server.requestCount() >= 1; }));
}

}  // namespace
}  // namespace kovra::test

int main(int argc, char** argv) { return kovra::test::runProgramTests(argc, argv); }
