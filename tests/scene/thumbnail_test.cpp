// File tiles: thumbnails from the server, the placeholder, and the thumbnail
// address built from outside texts (server address, file ID).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QWheelEvent>
#include <string>
#include <vector>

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
    QQuickItem* part(int index, const char* name) { return scene.items(tile(index), name).front(); }

    TestMediaServer server;
    bool started = false;
    Scene scene;
};

TEST_F(FileTiles, ThumbnailReplacesThePlaceholderOnlyWhenItLoaded) {
    server.addThumbnail("red", pngBytes(Qt::red));
    showFiles({"red", "none"});
    ASSERT_TRUE(waitFor([&] { return part(0, "thumbnail")->property("status").toInt() == 1; }));
    ASSERT_TRUE(waitFor([&] { return part(1, "thumbnail")->property("status").toInt() == 3; }));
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
    showFiles(ids);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].id);
        ASSERT_TRUE(
            waitFor([&] { return part(int(i), "thumbnail")->property("status").toInt() == 1; }));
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
    showFiles({"x"});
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

TEST_F(FileTiles, TilesScrolledIntoViewAreDrawn) {
    std::vector<std::string> ids;
    for (int i = 0; i < 120; ++i) ids.push_back("file-" + std::to_string(i));
    showFiles(ids);
    QQuickItem* first = tile(0);
    QQuickItem* last = tile(119);
    // Placed by the flow with the next frame.
    ASSERT_TRUE(waitFor([&] { return !part(119, "placeholder")->isVisible(); }));
    EXPECT_TRUE(part(0, "placeholder")->isVisible());
    EXPECT_TRUE(first->isVisible());  // the tile keeps its place in the flow
    EXPECT_TRUE(last->isVisible());

    // Scrolled to the end with the wheel: the last tiles are drawn, the first not.
    const QPointF point = first->mapToScene(QPointF(first->width() / 2, first->height() / 2));
    for (int i = 0; i < 200 && !part(119, "placeholder")->isVisible(); ++i) {
        QWheelEvent wheel(point, point, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&scene.view(), &wheel);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(waitFor([&] { return part(119, "placeholder")->isVisible(); }));
    EXPECT_FALSE(part(0, "placeholder")->isVisible());
}

}  // namespace
}  // namespace kovra::test
