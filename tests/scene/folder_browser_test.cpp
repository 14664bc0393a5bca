// The folder browser: shared folders of a server, the breadcrumb, the folder
// and file tiles, and playing a file, against a TestMediaServer through the
// real bridge and core.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QTest>
#include <QUrlQuery>
#include <string>
#include <vector>

#include "SignalHandler.h"
#include "scene_fixture.h"
#include "test_media_server.h"

namespace kovra::test {
namespace {

// Decoded filePath values of the listing requests, in order.
QStringList listedPaths(const TestMediaServer& server) {
    // Prefixes a dummy scheme and host so that QUrl parses each recorded target as a path and a
    // query; only playlist requests count.
    QStringList out;
    for (const std::string& target : server.requestTargets()) {
        const QUrl url(QString::fromStdString("http://h" + target));
        if (url.path() != "/localshare/v1/playlist") continue;
        // Form encoding: "+" is a blank.
        QString value = QUrlQuery(url).queryItemValue("filePath", QUrl::FullyEncoded);
        out << QUrl::fromPercentEncoding(value.replace('+', ' ').toUtf8());
    }
    return out;
}

class FolderBrowser : public ::testing::Test {
protected:
    explicit FolderBrowser(const QUrl& sceneUrl = QUrl(QStringLiteral("qrc:/qml/kovra.qml")))
        : scene(sceneUrl) {}

    void SetUp() override {
        // Listings are registered before the server starts: the root ("") holds two folders and a
        // file, Movies holds a folder and two files, and Series holds one file.
        server.setListing("", 200,
                          listingJson({{"Movies", "/srv/Movies", true, ""},
                                       {"Music", "/srv/Music", true, ""},
                                       {"top.mp4", "/srv/top.mp4", false, "top"}}));
        server.setListing("/srv/Movies", 200,
                          listingJson({{"Series", "/srv/Movies/Series", true, ""},
                                       {"a.mp4", "/srv/Movies/a.mp4", false, "fa"},
                                       {"b.mp4", "/srv/Movies/b.mp4", false, "fb"}}));
        server.setListing("/srv/Movies/Series", 200,
                          listingJson({{"c.mp4", "/srv/Movies/Series/c.mp4", false, "fc"}}));
        server.start();
        // Reports a single server, srv-1 named "Study", at the test server's port, so the device
        // list has exactly one entry.
        Scene::reportServers(
            "[" + serverJson("srv-1", "Study", "linux", "127.0.0.1", server.port()) + "]", "null");
    }

    // The shared folders' list of the page on top; null while there is none.
    QQuickItem* folderList() { return scene.item(scene.topPage(), "folderListView"); }
    // Asks the QML list for its delegate through itemAtIndex; null when there is no list or that
    // row has no item yet.
    QQuickItem* folderRow(int index) {
        QQuickItem* list = folderList();
        QQuickItem* row = nullptr;
        if (list)
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                      Q_ARG(int, index));
        return row;
    }
    int folderRows() {
        QQuickItem* list = folderList();
        // -1 tells "no list" apart from an empty list.
        return list ? list->property("count").toInt() : -1;
    }

    void openServer() {
        // ASSERT in this void helper only returns from it, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_TRUE(scene.click(scene.repeaterItem("deviceListRepeater", 0)));
        ASSERT_TRUE(waitFor([&] { return scene.stackDepth() == 2; }));
        // Two rows: the root listing's folders Movies and Music; its file top.mp4 gets no row.
        ASSERT_TRUE(waitFor([&] { return folderRows() == 2; }))
            << "shared folders: " << folderRows();
    }

    // The "name" of each tile of `repeater`, "?" for a tile without an item.
    QStringList tileNames(const char* repeater) {
        QStringList out;
        for (int i = 0; i < scene.repeaterCount(repeater); ++i) {
            QQuickItem* tile = scene.repeaterItem(repeater, i);
            out << (tile ? tile->property("name").toString() : QString("?"));
        }
        return out;
    }

    QStringList crumbs() {
        QObject* bar = scene.object("navigationBar");
        QStringList out;
        // Needs the navigationBar object; crumbs whose delegate or crumbText is missing show as
        // "?".
        for (int i = 0; i < bar->property("count").toInt(); ++i) {
            QQuickItem* text = scene.item(crumb(i), "crumbText");
            out << (text ? text->property("text").toString() : QString("?"));
        }
        return out;
    }

    QQuickItem* crumb(int index) {
        // itemAtIndex returns null for a crumb whose delegate has not been created yet.
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(scene.object("navigationBar"), "itemAtIndex",
                                  Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
        return item;
    }

    // Why the last crumb, arrow point included, is not whole inside the bar's
    // visible width; "" when it is.
    QString lastCrumbCut() {
        QQuickItem* bar = scene.item("navigationBar");
        const int last = bar->property("count").toInt() - 1;
        QQuickItem* item = last >= 0 ? crumb(last) : nullptr;
        if (!item) return "no last crumb";
        // The crumb's body and its arrow are mapped into bar coordinates; the half-pixel margin
        // allows fractional positions, so an arrow ending at 600.4 in a bar 600 wide passes, while
        // one ending at 601 fails.
        const QRectF body = item->mapRectToItem(bar, QRectF(0, 0, item->width(), item->height()));
        QQuickItem* arrow = scene.item(item, "crumbArrow");
        if (!arrow) return "no crumbArrow in the last crumb";
        const QRectF point =
            arrow->mapRectToItem(bar, QRectF(0, 0, arrow->width(), arrow->height()));
        if (body.left() < -0.5 || point.right() > bar->width() + 0.5)
            return QString("crumb %1..%2 (arrow to %3) in a bar %4 wide")
                .arg(body.left())
                .arg(body.right())
                .arg(point.right())
                .arg(bar->width());
        return {};
    }

    // Looks at the drawn bar: the last crumb's text ends in ink where its
    // item says it ends, and its arrow's point is drawn. "" when both hold.
    QString lastCrumbDrawnCut() {
        // Checks pixels, not geometry: the bar's rectangle in the window, clipped to the grabbed
        // image, bounds every column looked at.
        const QImage image = scene.grab();
        QQuickItem* bar = scene.item("navigationBar");
        const QRect shown = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()))
                                .toAlignedRect()
                                .intersected(image.rect());
        QQuickItem* item = crumb(bar->property("count").toInt() - 1);
        QQuickItem* text = scene.item(item, "crumbText");
        QQuickItem* arrow = scene.item(item, "crumbArrow");
        if (!text || !arrow) return "no crumbText and crumbArrow in the last crumb";
        // Uses contentWidth, the width the laid-out text takes, so the check is about where the
        // glyphs end, not about the item's own width.
        const QRectF textArea = text->mapRectToScene(
            QRectF(0, 0, text->property("contentWidth").toReal(), text->height()));
        const QRectF point = arrow->mapRectToScene(QRectF(0, 0, arrow->width(), arrow->height()));
        // The text is black and the arrow's edge dark on the light grey bar.
        auto inkIn = [&](const QRect& area) {
            int right = -1;
            const QRect seen = area.intersected(shown);
            for (int x = seen.left(); x <= seen.right(); ++x)
                for (int y = seen.top(); y <= seen.bottom(); ++y)
                    if (qGray(image.pixel(x, y)) < 128) right = x;
            return right;
        };
        const int textInk = inkIn(textArea.toAlignedRect());
        // Ink may stop up to 4 px short of the text's edge; with the text ending at 500, ink at
        // 497 passes, while ink ending at 480, as with clipped text, fails.
        if (textInk < int(textArea.right()) - 4)
            return QString("the text's ink ends at x %1, the text at %2 (bar to %3)")
                .arg(textInk)
                .arg(textArea.right())
                .arg(shown.right());
        const int pointY = int(point.center().y());
        // Looks at a 3 by 5 box just inside the arrow's right edge at its vertical middle; no dark
        // pixel there means that the point is not drawn.
        if (inkIn(QRect(int(point.right()) - 3, pointY - 2, 3, 5)) < 0)
            return QString("no arrow point drawn at x %1 (bar to %2)")
                .arg(point.right())
                .arg(shown.right());
        return {};
    }

    // `server` is declared first, so it is built before `scene` and destroyed after it.
    TestMediaServer server;
    Scene scene;
};

TEST_F(FolderBrowser, SharedFoldersThenTheChosenFolderWithItsTiles) {
    ASSERT_NO_FATAL_FAILURE(openServer());
    // Only the folders of the root listing; its file is not shown.
    ASSERT_NE(folderRow(1), nullptr) << "no row for the second shared folder";
    EXPECT_EQ(folderRow(0)->property("title").toString(), "Movies");
    EXPECT_EQ(folderRow(1)->property("title").toString(), "Music");
    EXPECT_EQ(folderRow(0)->property("imageSource").toUrl(),
              QUrl("qrc:/qml/icons/sharedFolder.png"));
    EXPECT_NE(scene.findByText(scene.topPage(), "Study"), nullptr);
    // No folder is chosen yet, so no folder tiles exist.
    EXPECT_EQ(scene.repeaterCount("folderRepeater"), 0);

    // The folders and the files of a listing are parsed apart: each comes in
    // its own time.
    ASSERT_TRUE(scene.click(folderRow(0)));
    EXPECT_TRUE(waitFor([&] {
        return tileNames("fileRepeater") == QStringList{"a.mp4", "b.mp4"};
    })) << tileNames("fileRepeater").join(", ").toStdString();
    ASSERT_TRUE(waitFor([&] { return tileNames("folderRepeater") == QStringList{"Series"}; }))
        << tileNames("folderRepeater").join(", ").toStdString();
    // At the shared folder itself the bar shows only "home".
    EXPECT_EQ(crumbs(), QStringList{"home"});
    EXPECT_EQ(listedPaths(server).last(), "/srv/Movies");

    // A folder tile opens that folder.
    ASSERT_TRUE(scene.click(scene.repeaterItem("folderRepeater", 0)));
    EXPECT_TRUE(waitFor([&] { return tileNames("fileRepeater") == QStringList{"c.mp4"}; }))
        << tileNames("fileRepeater").join(", ").toStdString();
    EXPECT_TRUE(waitFor([&] { return scene.repeaterCount("folderRepeater") == 0; }))
        << tileNames("folderRepeater").join(", ").toStdString();
    EXPECT_EQ(crumbs(), (QStringList{"home", "Series"}));
    EXPECT_EQ(listedPaths(server).last(), "/srv/Movies/Series");

    // Closing the page empties its list and hides the contents.
    ASSERT_TRUE(scene.click(scene.item(scene.topPage(), "closeButton")));
    // Closing pops back to the device list alone.
    ASSERT_TRUE(waitFor([&] { return scene.stackDepth() == 1; }));
    EXPECT_FALSE(scene.item("contentView")->isVisible());
    EXPECT_EQ(scene.item("contentView")->property("fileCount").toInt(), 0);
    EXPECT_EQ(scene.item("contentView")->property("folderCount").toInt(), 0);

    // Opening a server again starts with empty contents.
    ASSERT_TRUE(scene.click(scene.repeaterItem("deviceListRepeater", 0)));
    ASSERT_TRUE(waitFor([&] { return scene.stackDepth() == 2; }));
    EXPECT_EQ(scene.repeaterCount("fileRepeater"), 0);
    // The bar holds no crumbs until a folder is chosen again.
    EXPECT_EQ(crumbs(), QStringList{});
}

TEST_F(FolderBrowser, FailedListingLeavesTheTilesEmpty) {
    // Movies first fills two file tiles, so their later disappearance shows that the failed Music
    // listing clears them.
    server.setListing("/srv/Music", 500, "{}");
    ASSERT_NO_FATAL_FAILURE(openServer());
    ASSERT_TRUE(scene.click(folderRow(0)));
    ASSERT_TRUE(waitFor([&] { return scene.repeaterCount("fileRepeater") == 2; }));
    ASSERT_TRUE(scene.click(folderRow(1)));
    // Waits until the Music request has been made before expecting the tiles to empty.
    ASSERT_TRUE(waitFor([&] { return listedPaths(server).last() == "/srv/Music"; }));
    EXPECT_TRUE(waitFor([&] { return scene.repeaterCount("fileRepeater") == 0; }));
    EXPECT_TRUE(waitFor([&] { return scene.repeaterCount("folderRepeater") == 0; }));
}

TEST_F(FolderBrowser, BreadcrumbDescribesThePathAndLeadsBack) {
    // Each case sets the shared folder `base`, then shows `path`: names below the base become
    // crumbs after "home", a path outside the base gives "home" alone, and markup stays plain
    // text.
    struct Case {
        const char* name;
        QString base, path;
        QStringList crumbs;
        int click;          // crumb to click, -1 for none
        QString clickPath;  // the folder it lists
    };
    const std::vector<Case> cases = {
        {"the shared folder itself", "/srv/Movies", "/srv/Movies", {"home"}, 0, "/srv/Movies"},
        {"two levels down, first name",
         "/srv/Movies",
         "/srv/Movies/a/b",
         {"home", "a", "b"},
         1,
         "/srv/Movies/a"},
        {"two levels down, home",
         "/srv/Movies",
         "/srv/Movies/a/b",
         {"home", "a", "b"},
         0,
         "/srv/Movies"},
        {"two levels down, last",
         "/srv/Movies",
         "/srv/Movies/a/b",
         {"home", "a", "b"},
         2,
         "/srv/Movies/a/b"},
        {"base ending in a slash",
         "/srv/Movies/",
         "/srv/Movies/a/b",
         {"home", "a", "b"},
         1,
         "/srv/Movies/a"},
        {"base ending in a slash, home",
         "/srv/Movies/",
         "/srv/Movies/a",
         {"home", "a"},
         0,
         "/srv/Movies/"},
        {"root share", "/", "/a/b", {"home", "a", "b"}, 2, "/a/b"},
        {"trailing slash", "/srv/Movies", "/srv/Movies/a/", {"home", "a"}, 1, "/srv/Movies/a"},
        {"outside the shared folder", "/srv/Movies", "/x", {"home"}, -1, {}},
        {"names with markup", "/srv", "/srv/<b>x<img src=x>", {"home", "<b>x<img src=x>"}, -1, {}},
    };
    ASSERT_NO_FATAL_FAILURE(openServer());
    QObject* contentView = scene.object("contentView");
    const QString port = QString::number(server.port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are server id, address, port, shared folder name and base path.
        scene.call(contentView, "setContentView", {"srv-1", "127.0.0.1", port, "Movies", c.base});
        scene.call(contentView, "updateContentView", {c.path});
        // The bar makes its crumbs' items with its next layout.
        EXPECT_TRUE(waitFor([&] { return crumbs() == c.crumbs; }))
            << crumbs().join(", ").toStdString();
        // The listing always asks for the full path.
        EXPECT_EQ(listedPaths(server).last(), c.path);
        if (c.click < 0) continue;
        // Right of the previous crumb's arrow point, which lies over this crumb's start.
        QQuickItem* target = crumb(c.click);
        ASSERT_NE(target, nullptr) << "no crumb " << c.click;
        ASSERT_TRUE(scene.click(target, QPointF(target->width() - 4, target->height() / 2)));
        // Clicking crumb i lists the base joined with the first i names; "home" lists the base
        // exactly as given, "/srv/Movies/" included.
        EXPECT_EQ(listedPaths(server).last(), c.clickPath);
    }
}

TEST_F(FolderBrowser, ManyFoldersMakeTilesOnlyNearTheViewAndAFarOneStillOpens) {
    // Twenty thousand folders plus one file that lists after them.
    constexpr int folders = 20000;
    std::vector<Entry> entries;
    for (int i = 0; i < folders; ++i) {
        const std::string name = "Season " + std::to_string(i);
        entries.push_back({name, "/srv/Many/" + name, true, ""});
    }
    entries.push_back({"last.mp4", "/srv/Many/last.mp4", false, "last"});
    server.setListing("/srv/Many", 200, listingJson(entries));
    server.setListing(
        "/srv/Many/Season 19999", 200,
        listingJson({{"deep.mp4", "/srv/Many/Season 19999/deep.mp4", false, "deep"}}));
    // Shows contentView directly through contentArea's index instead of opening a server from the
    // device list.
    scene.item("contentArea")->setProperty("index", 0);
    QQuickItem* contentView = scene.item("contentView");
    scene.call(contentView, "setContentView",
               {"srv-1", "127.0.0.1", QString::number(server.port()), "Many", "/srv/Many"});
    ASSERT_TRUE(waitFor([&] {
        return contentView->property("folderCount").toInt() == folders &&
               contentView->property("fileCount").toInt() == 1;
    }));

    // A screen above, the screen and a screen below, a row more at each edge.
    const QRectF pane =
        contentView->mapRectToScene(QRectF(0, 0, contentView->width(), contentView->height()))
            .adjusted(0, 30, 0, 0);
    // Taking 290 px per column (the tiles are checked as 280 wide at the end), the last tile needs
    // no gap, hence the added 10: a width of 900 gives 890 / 290 = 3 tiles a row.
    const int perRow = int(contentView->width() - 20 + 10) / 290;
    // Rows 90 px apart: a 570 px pane gives 570 / 90 + 1 = 7 rows a screen, 3 screens make 21, and
    // 2 edge rows make 23; at 3 a row that is 69 tiles.
    const int nearLimit = perRow * (3 * (int(pane.height()) / 90 + 1) + 2);
    ASSERT_TRUE(waitFor([&] { return scene.repeaterItem("folderRepeater", 0) != nullptr; }))
        << "no folder tile";
    EXPECT_LE(scene.repeaterCount("folderRepeater"), nearLimit);
    EXPECT_EQ(scene.repeaterItem("folderRepeater", 0)->property("name").toString(), "Season 0");
    EXPECT_EQ(scene.repeaterCount("fileRepeater"), 0) << "the file after the folders is far away";

    // At the end: the last folders and the file, and the last folder opens.
    scene.wheel(pane.center(), 100000);
    QQuickItem* lastFolder = nullptr;
    // The last created folder tile must be Season 19999 and the file tile must exist, showing that
    // the view has reached the end.
    ASSERT_TRUE(waitFor([&] {
        const int count = scene.repeaterCount("folderRepeater");
        lastFolder = count > 0 ? scene.repeaterItem("folderRepeater", count - 1) : nullptr;
        return lastFolder && lastFolder->property("name").toString() == "Season 19999" &&
               scene.repeaterCount("fileRepeater") == 1;
    }));
    EXPECT_LE(scene.repeaterCount("folderRepeater"), nearLimit);
    EXPECT_TRUE(pane.intersects(lastFolder->mapRectToScene(QRectF(0, 0, 280, 80))));
    ASSERT_TRUE(scene.click(lastFolder));
    ASSERT_TRUE(waitFor([&] { return tileNames("fileRepeater") == QStringList{"deep.mp4"}; }))
        << tileNames("fileRepeater").join(", ").toStdString();
    EXPECT_EQ(listedPaths(server).last(), "/srv/Many/Season 19999");
    // Season 19999 lists only a file, so no folder tiles remain.
    EXPECT_TRUE(waitFor([&] { return scene.repeaterCount("folderRepeater") == 0; }));
}

TEST_F(FolderBrowser, LongNamesAreElidedInTheirCrumb) {
    ASSERT_NO_FATAL_FAILURE(openServer());
    QObject* contentView = scene.object("contentView");
    // Sixty wide letters are enough to overflow a crumb.
    const QString name(60, QLatin1Char('W'));
    scene.call(contentView, "setContentView",
               {"srv-1", "127.0.0.1", QString::number(server.port()), "Movies", "/srv"});
    scene.call(contentView, "updateContentView", {"/srv/" + name});
    QQuickItem* text = nullptr;
    ASSERT_TRUE(waitFor([&] { return (text = scene.item(crumb(1), "crumbText")) != nullptr; }))
        << "no crumbText in the second crumb";
    EXPECT_TRUE(waitFor([&] { return text->property("truncated").toBool(); }));
    // The long name's crumb stays 140 px wide with its text truncated, while "home" is narrower.
    EXPECT_EQ(crumb(1)->width(), 140);
    EXPECT_LT(crumb(0)->width(), 140);
}

// Forty folders deep the bar is far wider than the pane: each folder opened
// scrolls it so that the current folder's crumb shows whole, arrow included,
// and so does narrowing the window.
TEST_F(FolderBrowser, DeepFolderShowsItsWholeCrumbAtTheBarsEnd) {
    constexpr int depth = 40;
    // Builds a chain of 40 listings under Music, each holding only the next level, with a file at
    // the bottom.
    std::string path = "/srv/Music";
    for (int level = 1; level <= depth; ++level) {
        const std::string name = "level" + std::to_string(level);
        server.setListing(path, 200, listingJson({{name, path + "/" + name, true, ""}}));
        path += "/" + name;
    }
    server.setListing(path, 200, listingJson({{"deep.mp4", path + "/deep.mp4", false, "deep"}}));
    ASSERT_NO_FATAL_FAILURE(openServer());
    // Row 1 is Music, the root of the chain.
    ASSERT_TRUE(scene.click(folderRow(1)));
    for (int level = 1; level <= depth; ++level) {
        const QString name = QString("level%1").arg(level);
        ASSERT_TRUE(waitFor([&] { return tileNames("folderRepeater") == QStringList{name}; }))
            << name.toStdString() << ": " << tileNames("folderRepeater").join(", ").toStdString();
        ASSERT_TRUE(scene.click(scene.repeaterItem("folderRepeater", 0)));
        // Home plus one crumb for each level opened.
        ASSERT_TRUE(waitFor([&] { return crumbs().size() == level + 1; }));
        ASSERT_TRUE(waitFor([&] { return lastCrumbCut().isEmpty(); }))
            << name.toStdString() << ": " << lastCrumbCut().toStdString();
    }
    ASSERT_TRUE(waitFor([&] { return scene.repeaterCount("fileRepeater") == 1; }));
    EXPECT_EQ(crumbs().last(), "level40");
    QQuickItem* bar = scene.item("navigationBar");
    // The bar must be more than twice as wide as it shows, so that the end can be reached only by
    // scrolling.
    ASSERT_GT(bar->property("contentWidth").toReal(), 2 * bar->width());
    EXPECT_TRUE(waitFor([&] { return lastCrumbDrawnCut().isEmpty(); }))
        << lastCrumbDrawnCut().toStdString();

    const qreal wide = bar->width();
    // The window loses 300 px, and the bar has to lose more than 200 before the checks run again.
    scene.view().resize(scene.view().width() - 300, scene.view().height());
    ASSERT_TRUE(waitFor([&] { return bar->width() < wide - 200; }));
    EXPECT_TRUE(waitFor([&] { return lastCrumbCut().isEmpty(); }))
        << "narrower: " << lastCrumbCut().toStdString();
    EXPECT_TRUE(waitFor([&] { return lastCrumbDrawnCut().isEmpty(); }))
        << "narrower: " << lastCrumbDrawnCut().toStdString();
}

// The scene with a videoPlayer that records its calls.
class FolderBrowserPlayback : public FolderBrowser {
protected:
    // Uses recording_scene.qml from the test directory in place of the main scene.
    FolderBrowserPlayback()
        : FolderBrowser(QUrl::fromLocalFile(KOVRA_SCENE_TEST_DIR "/recording_scene.qml")) {}
};

TEST_F(FolderBrowserPlayback, FileTilePlaysTheCoresAddressAfterTheGate) {
    // The server and the handler both hold the same password for srv-1.
    server.setPassword("secret");
    SignalHandler::instance()->setPasswordForServer("srv-1", "secret");
    QObject* player = scene.object("videoPlayer");
    ASSERT_NO_FATAL_FAILURE(openServer());
    ASSERT_TRUE(scene.click(folderRow(0)));
    // The second file tile is b.mp4, whose id is "fb".
    ASSERT_TRUE(waitFor([&] { return scene.repeaterItem("fileRepeater", 1) != nullptr; }));
    EXPECT_EQ(player->property("callCount").toInt(), 0);

    // Only requests made after the click are kept.
    server.clearRequests();
    ASSERT_TRUE(scene.click(scene.repeaterItem("fileRepeater", 1)));
    ASSERT_TRUE(waitFor([&] { return player->property("callCount").toInt() == 1; }));
    // The player receives the server's playback address for "fb", carrying the token the server
    // accepted.
    EXPECT_EQ(player->property("lastCall").toString().toStdString(),
              "playUrl " + server.baseUrl() +
                  "/localshare/v1/playback/fb?token=" + server.acceptedToken());
    // The gate asked first (thumbnails may be fetched meanwhile).
    bool checked = false;
    for (const std::string& target : server.requestTargets())
        if (target.rfind("/ping?", 0) == 0) checked = true;
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace kovra::test
