// File tiles: thumbnails from the server, the placeholder, and the thumbnail
// address built from outside texts (server address, file ID).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "generated_thumbnail.h"
#include "scene_fixture.h"
#include "test_media_server.h"

namespace kovra::test {
namespace {

std::string pngBytes(const QColor& colour) {
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class FileTiles : public ::testing::Test {
protected:
    // Lists `files` (name = ID) as the contents of a shared folder.
    void showFiles(const std::vector<std::string>& ids) {
        std::vector<Entry> entries;
        for (const std::string& id : ids) entries.push_back({id, "/srv/" + id, false, id});
        server.setListing("/srv", 200, listingJson(entries));
        if (!started) server.start();
        started = true;
        scene.item("contentArea")->setProperty("index", 0);
        scene.call(scene.object("contentView"), "setContentView",
                   {"", "127.0.0.1", QString::number(server.port()), "srv", "/srv"});
        ASSERT_TRUE(
            waitFor([&] { return scene.repeaterCount("fileRepeater") == int(ids.size()); }));
    }

    QQuickItem* tile(int index) { return scene.repeaterItem("fileRepeater", index); }
    // A part of a tile; null while there is none.
    QQuickItem* part(int index, const char* name) { return scene.item(tile(index), name); }
    // The status of a tile's thumbnail (1 ready, 3 error); -1 without one.
    int thumbnailStatus(int index) {
        QQuickItem* thumbnail = part(index, "thumbnail");
        return thumbnail ? thumbnail->property("status").toInt() : -1;
    }

    TestMediaServer server;
    bool started = false;
    Scene scene;
};

TEST_F(FileTiles, ThumbnailReplacesThePlaceholderOnlyWhenItLoaded) {
    server.addThumbnail("red", pngBytes(Qt::red));
    ASSERT_NO_FATAL_FAILURE(showFiles({"red", "none"}));
    ASSERT_TRUE(waitFor([&] { return thumbnailStatus(0) == 1; })) << thumbnailStatus(0);
    ASSERT_TRUE(waitFor([&] { return thumbnailStatus(1) == 3; })) << thumbnailStatus(1);
    for (int index : {0, 1})
        ASSERT_NE(part(index, "placeholder"), nullptr) << "no placeholder in tile " << index;
    EXPECT_FALSE(part(0, "placeholder")->isVisible());
    EXPECT_TRUE(part(1, "placeholder")->isVisible());

    const QPointF inside = part(0, "thumbnail")->mapToScene(QPointF(95, 59));
    ASSERT_TRUE(
        waitFor([&] { return scene.grab().pixelColor(inside.toPoint()) == QColor(Qt::red); }));
    // The placeholder is not drawn over a loaded thumbnail, and the tile with
    // none shows no red.
    const QPointF other = part(1, "thumbnail")->mapToScene(QPointF(95, 59));
    EXPECT_NE(scene.grab().pixelColor(other.toPoint()), QColor(Qt::red));
}

TEST_F(FileTiles, ThumbnailIsAskedForByTheEscapedFileId) {
    struct Case {
        std::string id;
        std::string target;
    };
    const std::vector<Case> cases = {
        {"plain", "/localshare/v1/thumbnails/plain"},
        {"a b#?%", "/localshare/v1/thumbnails/a%20b%23%3F%25"},
        {"\xC3\xA9t\xC3\xA9", "/localshare/v1/thumbnails/%C3%A9t%C3%A9"},
        {"[x]{y}|^`\"<>", "/localshare/v1/thumbnails/%5Bx%5D%7By%7D%7C%5E%60%22%3C%3E"},
        {"safe-_.~!$&'()*+,;=:@", "/localshare/v1/thumbnails/safe-_.~!$&'()*+,;=:@"},
    };
    std::vector<std::string> ids;
    for (const Case& c : cases) {
        server.addThumbnail(c.id, pngBytes(Qt::green));
        ids.push_back(c.id);
    }
    ASSERT_NO_FATAL_FAILURE(showFiles(ids));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].id);
        ASSERT_TRUE(waitFor([&] { return thumbnailStatus(int(i)) == 1; }))
            << thumbnailStatus(int(i));
        const std::vector<std::string> targets = server.requestTargets();
        EXPECT_NE(std::find(targets.begin(), targets.end(), cases[i].target), targets.end());
    }
}

TEST_F(FileTiles, AddressThatCouldChangeHostOrPathGetsNoRequest) {
    struct Case {
        QString address;
        QString fileId;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", "abc", "http://127.0.0.1:8080/localshare/v1/thumbnails/abc"},
        {"media.lan", "abc", "http://media.lan:8080/localshare/v1/thumbnails/abc"},
        {"::1", "abc", "http://[::1]:8080/localshare/v1/thumbnails/abc"},
        {"fe80::1%eth0", "abc", "http://[fe80::1%25eth0]:8080/localshare/v1/thumbnails/abc"},
        {"[::1]", "abc", "http://[::1]:8080/localshare/v1/thumbnails/abc"},
        {"", "abc", ""},
        {"evil.example/x", "abc", ""},
        {"evil.example?", "abc", ""},
        {"evil.example#", "abc", ""},
        {"user@evil.example", "abc", ""},
        {"127.0.0.1 ", "abc", ""},
        {"127.0.0.1\n", "abc", ""},
        {QString("127.0.0.1") + QChar(0x7f), "abc", ""},
        {"127.0.0.1", QString("a") + QChar(0xd800), ""},  // no UTF-8 form
    };
    ASSERT_NO_FATAL_FAILURE(showFiles({"x"}));
    ASSERT_NE(part(0, "thumbnail"), nullptr) << "no thumbnail in the tile";
    ASSERT_NE(part(0, "placeholder"), nullptr) << "no placeholder in the tile";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString() + " " + c.fileId.toStdString());
        EXPECT_EQ(scene.call(tile(0), "thumbnailAddress", {c.address, 8080, c.fileId}).toString(),
                  c.expected);
    }
    // The tile's own source follows the same rule.
    tile(0)->setProperty("ipAddress", "user@evil.example");
    EXPECT_EQ(part(0, "thumbnail")->property("source").toUrl(), QUrl());
    EXPECT_TRUE(part(0, "placeholder")->isVisible());
}

// A folder of many files on a server that makes a thumbnail for each.
class BigFolder : public ::testing::Test {
protected:
    static constexpr int kFiles = 10000;

    void SetUp() override {
        std::vector<Entry> entries;
        for (int i = 0; i < kFiles; ++i) {
            const std::string id = "file-" + std::to_string(i);
            entries.push_back({"Episode " + std::to_string(i), "/big/" + id, false, id});
        }
        server.setListing("/big", 200, listingJson(entries));
        server.setListing("/other", 200, "[]");
        server.setGeneratedThumbnails(true);
        server.start();
        scene.item("contentArea")->setProperty("index", 0);
        contentView = scene.item("contentView");
        repeater = scene.object("fileRepeater");
        fileArea = scene.item("fileGridView");
    }

    void open(const char* folder) {
        scene.call(contentView, "setContentView",
                   {"", "127.0.0.1", QString::number(server.port()), "big", folder});
    }
    void openBig() {
        open("/big");
        ASSERT_TRUE(waitFor([&] { return fileCount() == kFiles; }));
    }

    // The files listed, and the range of file indexes that have a tile.
    int fileCount() const { return contentView->property("fileCount").toInt(); }
    int nearFirst() const { return contentView->property("nearFirst").toInt(); }
    int nearEnd() const { return contentView->property("nearEnd").toInt(); }
    // The tile of file `index`; null while it is far from the view.
    QQuickItem* tile(int index) const {
        QVariant result;
        QMetaObject::invokeMethod(contentView, "fileTile", Q_RETURN_ARG(QVariant, result),
                                  Q_ARG(QVariant, index));
        return qvariant_cast<QQuickItem*>(result);
    }
    // A part of a tile; null while there is no tile.
    QQuickItem* part(int index, const char* name) const {
        QQuickItem* item = tile(index);
        if (!item) return nullptr;
        const auto found = scene.items(item, name);
        return found.empty() ? nullptr : found.front();
    }
    // Tile items made, whatever their file.
    int tileItems() const { return repeater->property("count").toInt(); }

    // The pane below the breadcrumb, in scene coordinates.
    QRectF pane() const {
        const QRectF all =
            contentView->mapRectToScene(QRectF(0, 0, contentView->width(), contentView->height()));
        return all.adjusted(0, 30, 0, 0);
    }
    // The tile of file `index` in [nearFirst, nearEnd). The scene makes the
    // tiles of that range in the same turn as it sets the range, so a tile
    // missing there (a delegate that failed to build) or showing another file
    // (a row left out) is a fault. Thrown, not returned: it is asked inside
    // waits too, and the test must end at once with a message naming it.
    QQuickItem* nearTile(int index) const {
        QQuickItem* item = tile(index);
        const std::string file = "file " + std::to_string(index) + ", near the view [" +
                                 std::to_string(nearFirst()) + ", " + std::to_string(nearEnd()) +
                                 "),";
        if (!item) throw std::runtime_error(file + " has no tile");
        const std::string shown = item->property("fileId").toString().toStdString();
        if (shown != "file-" + std::to_string(index))
            throw std::runtime_error(file + " has the tile of " + shown);
        return item;
    }
    // Tiles that show at least a part of their thumbnail in the pane. Every
    // tile near the view is looked at, so that one missing below the pane
    // fails too.
    std::vector<int> tilesOnScreen() const {
        std::vector<int> shown;
        const QRectF area = pane();
        for (int i = nearFirst(); i < nearEnd(); ++i)
            if (nearTile(i)->mapRectToScene(QRectF(0, 0, 190, 118)).intersects(area))
                shown.push_back(i);
        return shown;
    }
    // Of those, the tiles whose thumbnail's centre is in the pane.
    std::vector<int> centresOnScreen() const {
        std::vector<int> shown;
        for (int i : tilesOnScreen())
            if (pane().contains(nearTile(i)->mapToScene(QPointF(95, 59)))) shown.push_back(i);
        return shown;
    }
    // No tile near the view is still loading its thumbnail.
    bool nearThumbnailsSettled() const {
        for (int i = nearFirst(); i < nearEnd(); ++i) {
            QQuickItem* thumbnail = scene.item(nearTile(i), "thumbnail");
            if (thumbnail && thumbnail->property("status").toInt() == 2) return false;
        }
        return true;
    }
    bool thumbnailsReady(const std::vector<int>& tiles) const {
        for (int i : tiles) {
            QQuickItem* thumbnail = part(i, "thumbnail");
            if (!thumbnail || thumbnail->property("status").toInt() != 1) return false;
        }
        return true;
    }
    // The file indexes of the thumbnails asked for since the last clear.
    std::vector<int> requestedTiles() const {
        std::vector<int> tiles;
        const std::string prefix = "/localshare/v1/thumbnails/file-";
        for (const std::string& target : server.requestTargets())
            if (target.rfind(prefix, 0) == 0)
                tiles.push_back(std::stoi(target.substr(prefix.size())));
        return tiles;
    }
    // The thumbnail of `index` as drawn: its centre has the file's own colour.
    bool drawsItsThumbnail(const QImage& frame, int index) const {
        QQuickItem* item = tile(index);
        if (!item) return false;
        const QPoint centre = item->mapToScene(QPointF(95, 59)).toPoint();
        const QColor seen = frame.pixelColor(centre);
        const QColor expected(QRgb(generatedThumbnailColour("file-" + std::to_string(index))));
        return std::abs(seen.red() - expected.red()) + std::abs(seen.green() - expected.green()) +
                   std::abs(seen.blue() - expected.blue()) <=
               24;
    }
    // What "near the view" allows: the rows of a screen above, the screen, and
    // a screen below, plus a row at each edge.
    int nearLimit() const {
        const int perRow = int(contentView->width() - 20 + 20) / 210;
        const int rows = int(pane().height()) / 180 + 1;
        return perRow * (3 * rows + 2);
    }

    // Scrolls the pane with the wheel at its centre, as far as `notches` go.
    void wheel(int notches) { scene.wheel(pane().center(), notches); }

    TestMediaServer server;
    Scene scene;
    QQuickItem* contentView = nullptr;
    QObject* repeater = nullptr;
    QQuickItem* fileArea = nullptr;
};

TEST_F(BigFolder, AsksOnlyForTilesNearTheViewAndShowsThoseOnScreen) {
    ASSERT_NO_FATAL_FAILURE(openBig());
    const std::vector<int> onScreen = tilesOnScreen();
    ASSERT_GE(onScreen.size(), 8u);
    ASSERT_TRUE(waitFor([&] { return thumbnailsReady(onScreen); }));
    ASSERT_TRUE(waitFor([&] { return nearThumbnailsSettled(); }));
    const std::vector<int> asked = requestedTiles();
    EXPECT_LE(int(asked.size()), nearLimit());
    for (int index : asked) EXPECT_LT(index, nearLimit()) << "a far tile asked for its thumbnail";
    for (int index : onScreen)
        EXPECT_NE(std::find(asked.begin(), asked.end(), index), asked.end()) << index;

    // Decoded at the size shown, not at the server's 320x180.
    const qreal ratio = scene.view().devicePixelRatio();
    QQuickItem* thumbnail = part(onScreen.front(), "thumbnail");
    ASSERT_NE(thumbnail, nullptr) << "no thumbnail in tile " << onScreen.front();
    EXPECT_EQ(thumbnail->property("sourceSize").toSize(), (QSizeF(190, 118) * ratio).toSize());
    EXPECT_LE(thumbnail->property("implicitHeight").toReal(), 118 * ratio);

    const std::vector<int> centres = centresOnScreen();
    ASSERT_FALSE(centres.empty());
    QImage frame;
    ASSERT_TRUE(waitFor([&] {
        frame = scene.grab();
        return drawsItsThumbnail(frame, centres.front()) &&
               drawsItsThumbnail(frame, centres.back());
    }));
    // A far tile has no item, but the file area keeps room for every row.
    EXPECT_EQ(tile(kFiles - 1), nullptr);
    EXPECT_LE(tileItems(), nearLimit());
    EXPECT_GT(fileArea->height(), 1000 * 180);
}

TEST_F(BigFolder, ScrollingToTheEndAsksForTheTilesThereAndNotThosePassedOver) {
    ASSERT_NO_FATAL_FAILURE(openBig());
    ASSERT_TRUE(waitFor([&] { return thumbnailsReady(tilesOnScreen()); }));
    ASSERT_TRUE(waitFor([&] { return nearThumbnailsSettled(); }));
    server.clearRequests();

    // One turn of the wheel far enough to reach the end.
    wheel(100000);
    std::vector<int> onScreen;
    ASSERT_TRUE(waitFor([&] {
        onScreen = tilesOnScreen();
        return !onScreen.empty() && onScreen.back() == kFiles - 1;
    }));
    ASSERT_TRUE(waitFor([&] { return thumbnailsReady(onScreen); }));
    ASSERT_TRUE(waitFor([&] { return drawsItsThumbnail(scene.grab(), kFiles - 1); }));
    ASSERT_TRUE(waitFor([&] { return nearThumbnailsSettled(); }));
    const std::vector<int> asked = requestedTiles();
    EXPECT_LE(int(asked.size()), nearLimit());
    for (int index : asked) EXPECT_GE(index, kFiles - nearLimit()) << "a tile passed over";
    // The first tiles let their parts go.
    EXPECT_EQ(part(0, "thumbnail"), nullptr);
}

TEST_F(BigFolder, ReopeningOrScrollingBackAsksForNothingAgain) {
    ASSERT_NO_FATAL_FAILURE(openBig());
    ASSERT_TRUE(waitFor([&] { return thumbnailsReady(tilesOnScreen()); }));
    ASSERT_TRUE(waitFor([&] { return nearThumbnailsSettled(); }));
    const size_t fetched = server.thumbnailRequestCount();

    open("/other");
    ASSERT_TRUE(waitFor([&] { return fileCount() == 0 && tileItems() == 0; }));
    ASSERT_NO_FATAL_FAILURE(openBig());
    const std::vector<int> onScreen = tilesOnScreen();
    ASSERT_TRUE(waitFor([&] { return thumbnailsReady(onScreen); }));
    ASSERT_TRUE(waitFor([&] {
        const std::vector<int> centres = centresOnScreen();
        return !centres.empty() && drawsItsThumbnail(scene.grab(), centres.back());
    }));

    wheel(100000);
    ASSERT_TRUE(waitFor([&] { return part(0, "thumbnail") == nullptr; }));
    wheel(-100000);
    ASSERT_TRUE(waitFor([&] { return thumbnailsReady(tilesOnScreen()); }));
    ASSERT_TRUE(waitFor([&] { return nearThumbnailsSettled(); }));
    const std::vector<int> asked = requestedTiles();

    // Only the tiles near the end, seen once, were new.
    for (size_t i = fetched; i < asked.size(); ++i)
        EXPECT_GE(asked[i], kFiles - nearLimit()) << "asked again for " << asked[i];
}

TEST_F(BigFolder, HundredThousandFilesMakeTilesOnlyNearTheView) {
    constexpr int kHuge = 100000;
    std::vector<Entry> entries;
    for (int i = 0; i < kHuge; ++i) {
        const std::string id = "file-" + std::to_string(i);
        entries.push_back({"Episode " + std::to_string(i), "/huge/" + id, false, id});
    }
    server.setListing("/huge", 200, listingJson(entries));
    open("/huge");
    ASSERT_TRUE(waitFor([&] { return fileCount() == kHuge; }));
    ASSERT_TRUE(waitFor([&] { return thumbnailsReady(tilesOnScreen()); }));

    // A tile sits where the flow of rows puts it: its index gives row and column.
    const int perRow = fileArea->property("perRow").toInt();
    ASSERT_GE(perRow, 2);
    const auto expectInPlace = [&](int index) {
        SCOPED_TRACE(index);
        QQuickItem* item = tile(index);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->x(), (index % perRow) * 210);
        EXPECT_EQ(item->y(), (index / perRow) * 180);
        EXPECT_EQ(item->property("fileId").toString().toStdString(),
                  "file-" + std::to_string(index));
    };
    expectInPlace(perRow + 1);
    EXPECT_EQ(fileArea->height(), (kHuge + perRow - 1) / perRow * 180 - 20);
    EXPECT_LE(tileItems(), nearLimit());
    EXPECT_LE(int(fileArea->childItems().size()), nearLimit() + 1);  // and the repeater

    wheel(10000000);
    ASSERT_TRUE(waitFor([&] { return tile(kHuge - 1) && thumbnailsReady(tilesOnScreen()); }));
    expectInPlace(kHuge - 1);
    EXPECT_EQ(tile(0), nullptr);
    EXPECT_LE(tileItems(), nearLimit());
    EXPECT_LE(int(fileArea->childItems().size()), nearLimit() + 1);
}

TEST_F(BigFolder, LeavingTheFolderOrTheServerEndsPendingThumbnails) {
    server.setThumbnailAnswer(ThumbnailAnswer::Hang);
    struct Case {
        const char* how;
        std::function<void()> leave;
    };
    const std::vector<Case> cases = {
        {"another folder", [&] { open("/other"); }},
        {"the server closed", [&] { scene.item("contentArea")->setProperty("index", -1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        scene.item("contentArea")->setProperty("index", 0);
        ASSERT_NO_FATAL_FAILURE(openBig());
        ASSERT_TRUE(waitFor([&] { return server.runningRequests() >= 4; }));
        // A thumbnail that does not come keeps its placeholder.
        QQuickItem* placeholder = part(0, "placeholder");
        ASSERT_NE(placeholder, nullptr);
        EXPECT_TRUE(placeholder->isVisible());

        c.leave();
        // The scene runs meanwhile: the tiles go with its next turns.
        EXPECT_TRUE(waitFor([&] { return server.runningRequests() == 0; }))
            << server.runningRequests() << " still running";
    }
}

}  // namespace
}  // namespace kovra::test
