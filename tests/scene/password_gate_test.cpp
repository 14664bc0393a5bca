// The password gate in front of every request to a media server, with the real
// core checking passwords against a TestMediaServer.
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "scene_fixture.h"
#include "test_media_server.h"

namespace kovra::test {
namespace {

// The root folder's listing, served for the path "", holds a single directory. An accepted server
// therefore shows exactly one folder row.
const std::string kRootListing = listingJson({{"Movies", "/srv/Movies", true, ""}});

// rfind(prefix, 0) == 0 is a prefix test, so a target with a query string after its path still
// matches.
bool requested(const TestMediaServer& server, const std::string& prefix) {
    for (const std::string& target : server.requestTargets())
        if (target.rfind(prefix, 0) == 0) return true;
    return false;
}

class PasswordGate : public ::testing::Test {
protected:
    void SetUp() override {
        // The listing is set before start so that the very first request already finds it. The
        // report follows start, since it needs the server's port.
        server.setListing("", 200, kRootListing);
        server.start();
        Scene::reportServers("null",
                             "[" + serverJson("", "", "", "127.0.0.1", server.port()) + "]");
        window = scene.dialog("passwordDialog");
        ASSERT_NE(window, nullptr) << "no passwordDialog";
        field = scene.item(window->contentItem(), "passwordField");
        ASSERT_NE(field, nullptr) << "no passwordField";
    }

    // Opens the server row: the folder page asks for the shared folders.
    void openServer() {
        ASSERT_TRUE(scene.click(scene.repeaterItem("manuallyAddedServerRepeater", 0)));
        ASSERT_TRUE(waitFor([&] { return scene.stackDepth() == 2; }));
    }

    // The shared folders listed on the page on top; -1 without a list.
    int folderRows() {
        QQuickItem* list = scene.item(scene.topPage(), "folderListView");
        // -1 tells a page without a folder list apart from one whose list is empty (0).
        return list ? list->property("count").toInt() : -1;
    }

    void typePassword(const QString& password) {
        // Typing into a window that is not yet exposed could lose keys. On failure, the message
        // shows what the field holds.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window, 60000));
        ASSERT_TRUE(scene.typeInto(field, password))
            << "the field shows " << field->property("text").toString().toStdString();
    }

    void press(const char* button) {
        // Buttons are looked up by name inside the dialog's content item, not the main scene.
        ASSERT_TRUE(scene.click(scene.item(window->contentItem(), button)));
    }

    TestMediaServer server;
    Scene scene;
    ConsoleCapture console;
    QQuickWindow* window = nullptr;
    QQuickItem* field = nullptr;
};

TEST_F(PasswordGate, AcceptedPasswordListsAtOnceWithoutAWindow) {
    ASSERT_NO_FATAL_FAILURE(openServer());
    ASSERT_TRUE(waitFor([&] { return folderRows() == 1; }));
    EXPECT_FALSE(window->isVisible());
    // Even without a password, the ping check runs before the listing is fetched.
    EXPECT_TRUE(requested(server, "/ping"));
}

TEST_F(PasswordGate, AskedPasswordIsStoredAndTheRequestRunsOnce) {
    server.setPassword("secret");
    ASSERT_NO_FATAL_FAILURE(openServer());
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
    EXPECT_EQ(window->title(), "Enter Password");
    EXPECT_EQ(window->width(), 400);
    EXPECT_EQ(window->height(), 100);
    EXPECT_EQ(window->modality(), Qt::NonModal);
    EXPECT_EQ(field->property("echoMode").toInt(), 2 /* TextInput.Password */);
    // While the dialog waits for a password, the listing has not been requested.
    EXPECT_FALSE(requested(server, "/localshare/v1/playlist"));

    // A wrong password: stored, tried, refused, and the window asks again, empty.
    ASSERT_NO_FATAL_FAILURE(typePassword("wrong"));
    ASSERT_NO_FATAL_FAILURE(press("passwordSaveButton"));
    // The refusal is already settled when the click returns: the dialog is still shown and both
    // the field and passwordString are empty.
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(field->property("text").toString(), "");
    EXPECT_EQ(window->property("passwordString").toString(), "");
    EXPECT_FALSE(requested(server, "/localshare/v1/playlist"));

    // Clearing the requests limits the count below to the right password's requests: exactly the
    // ping carrying the token, then the playlist.
    server.clearRequests();
    ASSERT_NO_FATAL_FAILURE(typePassword("secret"));
    ASSERT_NO_FATAL_FAILURE(press("passwordSaveButton"));
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(waitFor([&] { return folderRows() == 1; }));
    const std::vector<std::string> targets = server.requestTargets();
    ASSERT_EQ(targets.size(), 2u);
    // The target is percent-decoded before comparison, so the token is compared in its raw form.
    EXPECT_EQ(QUrl::fromPercentEncoding(QByteArray::fromStdString(targets[0])).toStdString(),
              "/ping?token=" + server.acceptedToken());
    EXPECT_EQ(targets[1].rfind("/localshare/v1/playlist", 0), 0u);
    EXPECT_EQ(window->property("passwordString").toString(), "");
}

TEST_F(PasswordGate, CancelClosesTheWindowAndRequestsNothing) {
    server.setPassword("secret");
    ASSERT_NO_FATAL_FAILURE(openServer());
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(typePassword("typed"));
    ASSERT_NO_FATAL_FAILURE(press("passwordCancelButton"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(field->property("text").toString(), "");
    // The page was opened but is left with an empty list (0 rows, not -1).
    EXPECT_EQ(server.requestTargets().size(), 1u);  // the password check only
    EXPECT_EQ(folderRows(), 0);
}

TEST_F(PasswordGate, ClosingByTheTitleBarLeavesNoPasswordBehind) {
    server.setPassword("secret");
    ASSERT_NO_FATAL_FAILURE(openServer());
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(typePassword("half typed"));
    // The cleanup must happen on any close of the window, not only through its buttons.
    window->close();  // what the title bar's close button does
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(field->property("text").toString(), "");
    EXPECT_EQ(window->property("passwordString").toString(), "");
    EXPECT_EQ(server.requestTargets().size(), 1u);
}

TEST_F(PasswordGate, OtherAnswersOnlyWriteTheConsoleLine) {
    struct Case {
        const char* name;
        std::function<void(TestMediaServer&)> arrange;
        QString line;
    };
    const std::vector<Case> cases = {
        {"server error", [](TestMediaServer& s) { s.setRoute("/ping", 500, "{}"); },
         "safe request error: 500"},
        {"forbidden", [](TestMediaServer& s) { s.setRoute("/ping", 403, "{}"); },
         "safe request error: 403"},
        {"no answer", [](TestMediaServer& s) { s.stop(); }, "safe request error: -1"},
    };
    // The cases change one shared server, so their order matters. "no answer" stops the server and
    // must therefore come last, and each later route replaces the earlier /ping route.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(server);
        // The console is cleared before each case so that a line from an earlier case cannot
        // satisfy this wait.
        console.clear();
        ASSERT_NO_FATAL_FAILURE(openServer());
        ASSERT_TRUE(waitFor([&] { return console.contains(c.line); }))
            << console.lines().join("\n").toStdString();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(folderRows(), 0);
        EXPECT_FALSE(requested(server, "/localshare/v1/playlist"));
        // Popping back to the main page lets the next case's openServer click the row and wait for
        // depth 2 again.
        QMetaObject::invokeMethod(scene.object("menuStackView"), "pop",
                                  Q_ARG(QVariant, QVariant()));
        ASSERT_TRUE(waitFor([&] { return scene.stackDepth() == 1; }));
    }
}

TEST_F(PasswordGate, TwoRefusedRequestsRetryOnlyTheLatest) {
    server.setPassword("secret");
    server.setListing("/first", 200, "null");
    server.setListing("/second", 200, "null");
    // The port string fills both %1 places: the quoted port for safeRequest and the bare number
    // for getContentFileList.
    const QString port = QString::number(server.port());
    for (const char* folder : {"/first", "/second"}) {
        scene.evaluate(
            QStringLiteral("passwordManager.safeRequest('', '127.0.0.1', '%1', function() {"
                           " SignalHandler.getContentFileList('', '127.0.0.1', %1, '%2'); })")
                .arg(port, folder));
        // Each refused request shows the dialog at once, so both are pending before any password
        // is typed.
        ASSERT_TRUE(window->isVisible());
    }
    ASSERT_NO_FATAL_FAILURE(typePassword("secret"));
    ASSERT_NO_FATAL_FAILURE(press("passwordSaveButton"));
    EXPECT_FALSE(window->isVisible());
    // Paths are percent-encoded in the query ("/" as %2F). Only the later callback ran, so the
    // first folder was never listed.
    EXPECT_TRUE(requested(server, "/localshare/v1/playlist?filePath=%2Fsecond"));
    EXPECT_FALSE(requested(server, "/localshare/v1/playlist?filePath=%2Ffirst"));
}

}  // namespace
}  // namespace kovra::test
