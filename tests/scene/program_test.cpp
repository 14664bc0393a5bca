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
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <nlohmann/json.hpp>
#include <numeric>
#include <utility>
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

// Where the file tiles of a folder without subfolders are drawn in the
// window: the left pane takes 200 pixels and the path bar 30; tiles of 190
// by 160, 20 apart, start 20 pixels in and 10 down. A tile's picture fills
// its top 118 pixels.
constexpr int kTilesLeft = 200 + 20;
constexpr int kTilesTop = 30 + 10;
constexpr int kTileStep = 160 + 20;
constexpr int kPictureHeight = 118;

bool showsPictureOf(const QImage& image, QPoint at, int file) {
    const QColor want(QRgb(generatedThumbnailColour("f" + std::to_string(file))));
    const QColor seen = image.pixelColor(at);
    return std::abs(seen.red() - want.red()) + std::abs(seen.green() - want.green()) +
               std::abs(seen.blue() - want.blue()) <=
           24;
}

// The middle of the picture of the tile in `column`, whose picture's top is
// at `top` in the window.
QPoint pictureMiddle(int column, int top) {
    return QPoint(kTilesLeft + column * (190 + 20) + 95, top + kPictureHeight / 2);
}

// Whether the row of tiles with pictures from `top` down shows the pictures
// of files first..first+perRow-1; a row cut by the window's bottom is looked
// at in the part that shows.
bool rowShows(const QImage& image, int top, int first, int perRow) {
    for (int column = 0; column < perRow; ++column) {
        QPoint at = pictureMiddle(column, top);
        at.setY(std::min(at.y(), (top + image.height()) / 2));
        if (!showsPictureOf(image, at, first + column)) return false;
    }
    return true;
}

// Whether every row in the window shows its pictures, with the view at the
// folder's top; `firstTwoSwapped` for a listing that has the second row's
// files first.
bool topRowsShow(const QImage& image, int perRow, bool firstTwoSwapped = false) {
    for (int row = 0; kTilesTop + row * kTileStep < image.height(); ++row) {
        const int listed = firstTwoSwapped && row < 2 ? 1 - row : row;
        if (!rowShows(image, kTilesTop + row * kTileStep, listed * perRow, perRow)) return false;
    }
    return true;
}

// The thumbnails asked for, by file number, in arrival order.
std::vector<int> askedFiles(const TestMediaServer& server) {
    static const std::string prefix = "/localshare/v1/thumbnails/f";
    std::vector<int> files;
    for (const std::string& target : server.requestTargets())
        if (target.rfind(prefix, 0) == 0) files.push_back(std::stoi(target.substr(prefix.size())));
    return files;
}

// The files [first, end) that NearTileArea makes tiles for: rows from one view
// height above the view's top to two below it. `viewTop` in the file area's
// coordinates.
std::pair<int, int> nearFiles(int viewTop, int viewHeight, int perRow, int count) {
    const int firstRow = std::max(0, int(std::floor(double(viewTop - viewHeight) / kTileStep)));
    const int endRow = int(std::floor(double(viewTop + 2 * viewHeight) / kTileStep)) + 1;
    return {std::min(count, firstRow * perRow), std::min(count, endRow * perRow)};
}

// What a failed wait saw: the picture is kept as `name`, the server's
// requests are returned for the message.
std::string sawThen(ProgramSession& program, const TestMediaServer& server, const QString& name) {
    keep(program.grab(), name);
    return "requests:\n" + requestLog(server.requestTargets());
}

// Whether the server has been asked `times` times for the listing of the
// folder whose path, percent-encoded, is `encodedPath`.
bool listingAsked(const TestMediaServer& server, const std::string& encodedPath, size_t times) {
    const std::string target = "/localshare/v1/playlist?filePath=" + encodedPath;
    size_t asked = 0;
    for (const std::string& request : server.requestTargets())
        if (request.rfind(target + "&", 0) == 0) ++asked;
    return asked >= times;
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
    ASSERT_TRUE(waitFor([&] { return server.requestCount() >= 2; }))  // password check, roots
        << sawThen(program, server, "not-opened");
    ASSERT_TRUE(waitFor([&] { return sharedFolderRowShown(program.grab()); }))
        << sawThen(program, server, "not-opened");
    keep(program.grab(), "opened");
    program.click(100, 40 + 24);
    program.moveTo(1000, 500);

    // A folder tile, then 10 pixels lower the file tile with its thumbnail.
    ASSERT_TRUE(waitFor([&] {
        return program.grab().pixelColor(200 + 20 + 95, 30 + 80 + 10 + 59) == QColor(Qt::red);
    })) << sawThen(program, server, "no-tile");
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
    ASSERT_TRUE(waitFor([&] { return sharedFolderRowShown(program.grab()); }))
        << sawThen(program, server, "big-not-opened");

    // The first file tile, below the empty flow of folders, shows its own picture.
    const auto showsFirst = [&] {
        return showsPictureOf(program.grab(), pictureMiddle(0, kTilesTop), 0);
    };
    const int viewHeight = program.grab().height() - 30;  // below the path bar

    // Opened: the tiles fill rows as wide as the window leaves room for (the
    // scroll bar takes some). Read from the screen: the first two rows show
    // files 0..2*perRow-1 in order.
    program.click(100, 40 + 24);  // the shared folder
    program.moveTo(1000, 500);
    ASSERT_TRUE(waitFor(showsFirst)) << sawThen(program, server, "big-folder-not-shown");
    int perRow = 0;
    ASSERT_TRUE(waitFor([&] {
        const QImage image = program.grab();
        for (int columns = (image.width() - kTilesLeft + 20) / (190 + 20); columns > 0; --columns)
            if (rowShows(image, kTilesTop, 0, columns) &&
                rowShows(image, kTilesTop + kTileStep, columns, columns)) {
                perRow = columns;
                return true;
            }
        return false;
    }));
    keep(program.grab(), "big-folder");
    // At the folder's top the view's top is 10 above the file area, and
    // the program asks for exactly the files of the rows down to two view
    // heights, each once, and nothing beyond.
    const auto [firstNear, endNear] = nearFiles(-10, viewHeight, perRow, kFiles);
    ASSERT_EQ(firstNear, 0);
    const auto askedForAll = [&](const std::vector<int>& asked, int first, int end) {
        std::vector<bool> seen(size_t(end - first), false);
        for (int file : asked)
            if (file >= first && file < end) seen[size_t(file - first)] = true;
        return std::find(seen.begin(), seen.end(), false) == seen.end();
    };
    ASSERT_TRUE(waitFor([&] { return askedForAll(askedFiles(server), 0, endNear); }));
    // Answered and shown too, so the pictures are in the cache before the
    // view moves on.
    ASSERT_TRUE(server.waitForRunningAtMost(0, patience));
    ASSERT_TRUE(waitFor([&] { return topRowsShow(program.grab(), perRow); }));
    {
        std::vector<int> asked = askedFiles(server);
        std::sort(asked.begin(), asked.end());
        std::vector<int> near(static_cast<size_t>(endNear));
        std::iota(near.begin(), near.end(), 0);
        EXPECT_EQ(asked, near) << "rows of " << perRow << ", view " << viewHeight;
    }

    // Down the folder with the wheel, past more pictures than Qt keeps in
    // memory. Where the view stopped is read from the screen: a row whose
    // pictures' top edge shows in the window gives the view's top; the tiles
    // near it are all asked for before the folder is opened again.
    program.moveTo(600, 300);
    run("xdotool", {"click", "--repeat", "60", "--delay", "30", "5"});
    program.moveTo(1000, 500);
    int lastNear = 0;
    ASSERT_TRUE(waitFor([&] {
        const QImage image = program.grab();
        const std::vector<int> asked = askedFiles(server);
        for (int top = 31; top + kPictureHeight <= image.height(); ++top) {
            const QColor above = image.pixelColor(pictureMiddle(0, top).x(), top - 1);
            const QColor edge = image.pixelColor(pictureMiddle(0, top).x(), top);
            if (above.hsvSaturation() > 100 || edge.hsvSaturation() < 200) continue;
            for (int file : asked) {
                if (file % perRow != 0 || !rowShows(image, top, file, perRow)) continue;
                const int contentY = kTilesTop + file / perRow * kTileStep - top;
                if (contentY <= 0) continue;  // the wheel has not moved it yet
                const auto [first, end] = nearFiles(contentY - 10, viewHeight, perRow, kFiles);
                if (!askedForAll(asked, first, end)) return false;
                lastNear = end;
                return true;
            }
        }
        return false;
    }));
    keep(program.grab(), "big-folder-down");

    // Opened again, and back to the top with the wheel: the pane keeps its
    // scroll position until the listing is shown, which empties the file
    // area for a moment and so takes the view to the top. Every tile near
    // the top is in the cache: the pictures on screen show without asking.
    // This listing has the same files with the first two rows swapped, so
    // the screen tells when it is shown: one shown while the view goes down
    // again would bring its tiles back at the top.
    std::vector<nlohmann::json> swapped = files;
    std::swap_ranges(swapped.begin(), swapped.begin() + perRow, swapped.begin() + perRow);
    server.setListing("/big", 200, listing(swapped));
    const size_t before = askedFiles(server).size();
    program.click(100, 40 + 24);
    ASSERT_TRUE(waitFor([&] { return listingAsked(server, "%2Fbig", 2); }))
        << sawThen(program, server, "big-folder-not-asked-again");
    program.moveTo(600, 300);
    run("xdotool", {"click", "--repeat", "80", "--delay", "30", "4"});
    program.moveTo(1000, 500);
    ASSERT_TRUE(waitFor([&] { return topRowsShow(program.grab(), perRow, true); }))
        << sawThen(program, server, "big-folder-not-shown-again");
    keep(program.grab(), "big-folder-again");
    // A request the tiles at the top would have made is in once the server
    // has seen one for a stretch of the folder the view never came near:
    // the wheel further down than before, by more than the three view
    // heights of tiles that the view made last.
    const std::vector<int> askedBefore = askedFiles(server);
    const int farthest =
        std::max(lastNear, *std::max_element(askedBefore.begin(), askedBefore.end()) + 1) +
        (3 * viewHeight / kTileStep + 2) * perRow;
    program.moveTo(600, 300);
    run("xdotool", {"click", "--repeat", "200", "--delay", "30", "5"});
    program.moveTo(1000, 500);
    ASSERT_TRUE(waitFor([&] {
        const std::vector<int> asked = askedFiles(server);
        return std::any_of(asked.begin() + long(before), asked.end(),
                           [&](int file) { return file >= farthest; });
    }));
    const std::vector<int> asked = askedFiles(server);
    std::vector<int> again;
    std::copy_if(asked.begin() + long(before), asked.end(), std::back_inserter(again),
                 [&](int file) { return file < endNear; });
    EXPECT_EQ(again, std::vector<int>{}) << "asked again for files near the top";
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
