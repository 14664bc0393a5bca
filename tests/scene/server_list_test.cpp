// The server list: the core's reports become rows; hover, remove, opening a
// server, and the Add Device window.
#include <gtest/gtest.h>

#include <QQmlProperty>
#include <QTest>
#include <string>
#include <thread>
#include <vector>

#include "SignalHandler.h"
#include "scene_fixture.h"

namespace kovra::test {
namespace {

// A property of each row; "?" for a row without an item.
QStringList rowProperty(Scene& scene, const QString& repeater, const char* property) {
    QStringList out;
    for (int i = 0; i < scene.repeaterCount(repeater); ++i) {
        QQuickItem* row = scene.repeaterItem(repeater, i);
        // A missing item adds "?" instead of being skipped, so the list keeps one entry per
        // counted row and a comparison against the expected titles fails visibly rather than
        // shifting.
        out << (row ? row->property(property).toString() : QString("?"));
    }
    return out;
}

QStringList titles(Scene& scene, const QString& repeater) {
    return rowProperty(scene, repeater, "title");
}

QStringList icons(Scene& scene, const QString& repeater) {
    return rowProperty(scene, repeater, "imageSource");
}

// No report has been made, so both repeaters must be empty while the fixed section titles and the
// two fixed rows are already there.
TEST(ServerList, BeforeAnyReportShowsOnlySectionsLiveAndHelp) {
    Scene scene;
    QQuickItem* page = scene.item("deviceListView");
    ASSERT_NE(page, nullptr) << "no deviceListView";
    for (const char* text :
         {"Kovra Player", "Local Share", "Online Services", "Others", "Live Broadcast", "Help"}) {
        EXPECT_NE(scene.findByText(page, text), nullptr) << text;
    }
    EXPECT_EQ(scene.repeaterCount("deviceListRepeater"), 0);
    EXPECT_EQ(scene.repeaterCount("manuallyAddedServerRepeater"), 0);
    for (const char* row : {"liveBroadcastRow", "helpRow"})
        ASSERT_NE(scene.item(row), nullptr) << "no " << row;
    EXPECT_EQ(scene.item("liveBroadcastRow")->property("imageSource").toUrl(),
              QUrl("qrc:/qml/icons/Satellite Sending Signal.png"));
    EXPECT_EQ(scene.item("helpRow")->property("imageSource").toUrl(),
              QUrl("qrc:/qml/icons/help.png"));
}

// One report and the rows it should leave: `servers` and `manual` are the JSON texts given to
// reportServers, and each list holds the expected value per row, in order. The icons of added rows
// are derived in the test, not stored here.
struct ReportCase {
    const char* name;
    std::string servers;
    std::string manual;
    QStringList discoveredTitles;
    QStringList discoveredIcons;
    QStringList manualTitles;
};

// The cases run in order on one scene, so each report must fully replace the rows of the one
// before. For example, the third case's "[]" must clear the two added rows left by the second, and
// the fourth must shrink four discovered rows to one.
TEST(ServerList, EachReportReplacesBothGroups) {
    const std::vector<ReportCase> cases = {
        {"both null", "null", "null", {}, {}, {}},
        {"null and two added servers",
         "null",
         "[" + serverJson("", "", "", "10.0.0.7", 25379) + "," +
             serverJson("", "", "", "10.0.0.8", 8080) + "]",
         {},
         {},
         {"10.0.0.7", "10.0.0.8"}},
        {"every system type",
         "[" + serverJson("a", "Mac", "osx", "10.0.0.1", 1) + "," +
             serverJson("b", "Win", "windows", "10.0.0.2", 2) + "," +
             serverJson("c", "Tux", "linux", "10.0.0.3", 3) + "," +
             serverJson("d", "Toaster", "toaster", "10.0.0.4", 4) + "]",
         "[]",
         {"Mac", "Win", "Tux", "Toaster"},
         {"qrc:/qml/icons/osx.png", "qrc:/qml/icons/windows.png", "qrc:/qml/icons/linux.png", ""},
         {}},
        {"emptied added list",
         "[" + serverJson("a", "Mac", "osx", "10.0.0.1", 1) + "]",
         "[]",
         {"Mac"},
         {"qrc:/qml/icons/osx.png"},
         {}},
    };
    Scene scene;
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene::reportServers(c.servers, c.manual);
        EXPECT_EQ(titles(scene, "deviceListRepeater"), c.discoveredTitles);
        EXPECT_EQ(icons(scene, "deviceListRepeater"), c.discoveredIcons);
        EXPECT_EQ(titles(scene, "manuallyAddedServerRepeater"), c.manualTitles);
        // Added rows always show the unknown-device icon, so the expected icons are one per
        // expected title; with no titles the list is empty.
        QStringList unknownIcons;
        for (int i = 0; i < c.manualTitles.size(); ++i)
            unknownIcons << "qrc:/qml/icons/unknownDevice.png";
        EXPECT_EQ(icons(scene, "manuallyAddedServerRepeater"), unknownIcons);
    }
}

// The second report's server text is empty, so it is not JSON. Its added list "[]" is valid, yet
// the added row must stay too: a report that fails is dropped whole rather than applied in part.
TEST(ServerList, ReportThatIsNotJsonKeepsThePreviousRows) {
    Scene scene;
    Scene::reportServers("[" + serverJson("a", "Mac", "osx", "10.0.0.1", 1) + "]",
                         "[" + serverJson("", "", "", "10.0.0.9", 2) + "]");
    Scene::reportServers("", "[]");
    EXPECT_EQ(titles(scene, "deviceListRepeater"), QStringList{"Mac"});
    EXPECT_EQ(titles(scene, "manuallyAddedServerRepeater"), QStringList{"10.0.0.9"});
}

TEST(ServerList, ServerReportedOnAnotherThreadReachesTheRows) {
    Scene scene;
    std::thread reporter([] {
        Scene::reportServers("[" + serverJson("a", "Far", "linux", "10.0.0.1", 1) + "]", "null");
    });
    // The report is made and finished off the scene's thread; its rows appear only once the
    // scene's event loop takes it, hence the wait instead of an immediate check.
    reporter.join();
    ASSERT_TRUE(waitFor([&] { return scene.repeaterCount("deviceListRepeater") == 1; }));
    EXPECT_EQ(titles(scene, "deviceListRepeater"), QStringList{"Far"});
}

// A report in which one server changed updates that row in place: the other
// rows keep their items (and with them hover and layout), order stays.
TEST(ServerList, ReportWithOneChangedNameUpdatesThatRowInPlace) {
    // Builds `count` servers with IDs "0" upward and port equal to the index. Server 1 takes
    // `secondName` (names[1] is never read) and server 2 is linux while the rest are osx.
    auto servers = [](const std::string& secondName, int count) {
        std::string text = "[";
        const char* names[] = {"Mac", "", "Tux", "Box"};
        for (int i = 0; i < count; ++i) {
            if (i) text += ",";
            text += serverJson(std::to_string(i), i == 1 ? secondName : names[i],
                               i == 2 ? "linux" : "osx", "10.0.0.1", i);
        }
        return text + "]";
    };
    const std::string manual = "[" + serverJson("", "", "", "10.0.0.9", 2) + "]";
    Scene scene;
    Scene::reportServers(servers("Win", 3), manual);
    // The item pointers are kept so that later reports can be checked for updating these very
    // items rather than rebuilding them.
    std::vector<QQuickItem*> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(scene.repeaterItem("deviceListRepeater", i));
    QQuickItem* manualRow = scene.repeaterItem("manuallyAddedServerRepeater", 0);

    Scene::reportServers(servers("Win 2", 3), manual);
    EXPECT_EQ(titles(scene, "deviceListRepeater"), (QStringList{"Mac", "Win 2", "Tux"}));
    // Equal pointers mean the changed name was written into the existing row.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scene.repeaterItem("deviceListRepeater", i), rows[i]);
    EXPECT_EQ(scene.repeaterItem("manuallyAddedServerRepeater", 0), manualRow);

    // A longer list adds rows after the kept ones; a shorter one drops the last.
    Scene::reportServers(servers("Win 2", 4), manual);
    EXPECT_EQ(titles(scene, "deviceListRepeater"), (QStringList{"Mac", "Win 2", "Tux", "Box"}));
    EXPECT_EQ(scene.repeaterItem("deviceListRepeater", 2), rows[2]);
    // Two servers drop Tux, and "null" empties the added group. Both remaining icons are osx
    // because the linux server was the one dropped.
    Scene::reportServers(servers("Win 3", 2), "null");
    EXPECT_EQ(titles(scene, "deviceListRepeater"), (QStringList{"Mac", "Win 3"}));
    EXPECT_EQ(icons(scene, "deviceListRepeater"),
              (QStringList{"qrc:/qml/icons/osx.png", "qrc:/qml/icons/osx.png"}));
    EXPECT_EQ(scene.repeaterItem("deviceListRepeater", 0), rows[0]);
    EXPECT_EQ(scene.repeaterCount("manuallyAddedServerRepeater"), 0);

    // The rows still open their own server.
    ASSERT_TRUE(scene.click(scene.repeaterItem("deviceListRepeater", 1)));
    ASSERT_TRUE(waitFor([&] { return scene.stackDepth() == 2; }));
    EXPECT_EQ(scene.topPage()->property("serverID").toString(), "1");
    EXPECT_EQ(scene.topPage()->property("deviceName").toString(), "Win 3");
    EXPECT_EQ(scene.topPage()->property("hostPort").toString(), "1");
}

// Reports of another thread faster than the scene takes them: the rows end
// on the last one.
TEST(ServerList, StormOfReportsFromAnotherThreadEndsOnTheLastReport) {
    Scene scene;
    // Each report names its servers after the report index, so only the last report, i = 2999,
    // gives "S0 2999" through "S19 2999"; any earlier report left standing would show a smaller
    // number.
    constexpr int reports = 3000;
    std::thread reporter([] {
        for (int i = 0; i < reports; ++i) {
            std::string list = "[";
            for (int server = 0; server < 20; ++server) {
                if (server) list += ",";
                list += serverJson(std::to_string(server),
                                   "S" + std::to_string(server) + " " + std::to_string(i), "linux",
                                   "10.0.0.1", 1);
            }
            Scene::reportServers(list + "]", "null");
        }
    });
    reporter.join();
    // Count and last title are waited on together; the first title is then checked to be from the
    // same last report, not a mix.
    ASSERT_TRUE(waitFor([&] {
        return scene.repeaterCount("deviceListRepeater") == 20 &&
               titles(scene, "deviceListRepeater").last() == QString("S19 %1").arg(reports - 1);
    }));
    EXPECT_EQ(titles(scene, "deviceListRepeater").first(), QString("S0 %1").arg(reports - 1));
}

TEST(ServerList, MarkupInANameIsShownAsText) {
    Scene scene;
    // The name holds bold markup and an image tag pointing at a local port, and the added server's
    // address is italic markup; in both rows the raw text becomes the title.
    const std::string name = "<b>x</b><img src=\"http://127.0.0.1:1/evil.png\">";
    Scene::reportServers("[" + serverJson("a", name, "osx", "10.0.0.1", 1) + "]",
                         "[" + serverJson("", "", "", "<i>y</i>", 2) + "]");
    for (const char* repeater : {"deviceListRepeater", "manuallyAddedServerRepeater"}) {
        SCOPED_TRACE(repeater);
        QQuickItem* row = scene.repeaterItem(repeater, 0);
        ASSERT_NE(row, nullptr);
        const QString title = row->property("title").toString();
        QQuickItem* text = scene.findByText(row, title);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(QQmlProperty::read(text, "textFormat").toInt(), 0 /* Text.PlainText */);
        // Drawn as the characters it holds: far wider than the one letter that
        // rich text would show (and no picture that it would fetch).
        ASSERT_TRUE(waitFor([&] { return text->property("contentWidth").toReal() > 0; }));
        EXPECT_GT(text->property("contentWidth").toReal(), 30);
    }
}

TEST(ServerList, OpeningServersPushesTheirFolderPage) {
    struct Case {
        const char* repeater;
        QString id, ip, port, title;
    };
    // The added server has an empty ID and its title is its address. The expected port is the
    // string form of the reported port.
    const std::vector<Case> cases = {
        {"deviceListRepeater", "server-1", "127.0.0.1", "1", "Living Room"},
        {"manuallyAddedServerRepeater", "", "127.0.0.2", "2", "127.0.0.2"},
    };
    Scene scene;
    Scene::reportServers(
        "[" + serverJson("server-1", "Living Room", "windows", "127.0.0.1", 1) + "]",
        "[" + serverJson("", "", "", "127.0.0.2", 2) + "]");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeater);
        ASSERT_TRUE(scene.click(scene.repeaterItem(c.repeater, 0)));
        ASSERT_TRUE(waitFor([&] { return scene.stackDepth() == 2; }));
        QQuickItem* page = scene.topPage();
        ASSERT_NE(page, nullptr) << "no page on top of the stack";
        EXPECT_EQ(page->property("serverID").toString(), c.id);
        EXPECT_EQ(page->property("ipAddress").toString(), c.ip);
        EXPECT_EQ(page->property("hostPort").toString(), c.port);
        EXPECT_EQ(page->property("deviceName").toString(), c.title);
        EXPECT_NE(scene.findByText(page, c.title), nullptr);
        // Opening a server sets the content area's index to 0 and shows the content view; closing
        // the page must set the index back to -1 and hide it again, before the next case opens the
        // other group's row.
        EXPECT_EQ(scene.item("contentArea")->property("index").toInt(), 0);
        EXPECT_TRUE(scene.item("contentView")->isVisible());

        ASSERT_TRUE(scene.click(scene.item(page, "closeButton")));
        ASSERT_TRUE(waitFor([&] { return scene.stackDepth() == 1; }));
        EXPECT_EQ(scene.item("contentArea")->property("index").toInt(), -1);
        EXPECT_FALSE(scene.item("contentView")->isVisible());
    }
}

TEST(ServerList, RemoveButtonShowsOnHoverAndRemovesThatRow) {
    Scene scene;
    SignalHandler* bridge = SignalHandler::instance();
    // On this machine: a click that missed the button would open the row,
    // which asks its server for the password.
    for (const char* address : {"127.0.1.1", "127.0.1.2", "127.0.1.3"})
        bridge->appendManuallyAddedServer(address, 25379);
    ASSERT_EQ(titles(scene, "manuallyAddedServerRepeater"),
              (QStringList{"127.0.1.1", "127.0.1.2", "127.0.1.3"}));

    auto removeButtonOf = [&](int row) {
        return scene.item(scene.repeaterItem("manuallyAddedServerRepeater", row), "removeButton");
    };
    auto shown = [&](int row) {
        QQuickItem* button = removeButtonOf(row);
        return button && button->isVisible();
    };
    for (int row = 0; row < 3; ++row)
        ASSERT_NE(removeButtonOf(row), nullptr) << "no removeButton in row " << row;
    // The pointer is first parked at a point of the view so that no row starts hovered and every
    // button is hidden.
    scene.moveTo(&scene.view(), {600, 300});
    for (int row = 0; row < 3; ++row) EXPECT_FALSE(shown(row)) << row;

    ASSERT_TRUE(scene.hover(scene.repeaterItem("manuallyAddedServerRepeater", 1)));
    ASSERT_TRUE(waitFor([&] { return shown(1); }));
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(shown(2));
    // The button belongs to the row: pointing at it keeps it shown.
    ASSERT_TRUE(scene.hover(removeButtonOf(1)));
    EXPECT_TRUE(shown(1));

    ASSERT_TRUE(scene.click(removeButtonOf(1)));
    // Removal takes effect through the scene, so it is awaited. The failure message lists the rows
    // and the stack depth so that a click that opened the row, pushing a page, can be told apart
    // from one that did nothing.
    ASSERT_TRUE(waitFor([&] { return scene.repeaterCount("manuallyAddedServerRepeater") == 2; }))
        << "rows: " << titles(scene, "manuallyAddedServerRepeater").join(", ").toStdString()
        << ", stack depth " << scene.stackDepth();
    EXPECT_EQ(titles(scene, "manuallyAddedServerRepeater"),
              (QStringList{"127.0.1.1", "127.0.1.3"}));
    EXPECT_EQ(scene.stackDepth(), 1);  // removing does not open the server
}

}  // namespace
}  // namespace kovra::test
