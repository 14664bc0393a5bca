// The Add Device window: what Save stores, what it refuses, Cancel, and the
// window's modality. Servers are stored by the real core, which reports them.
#include <gtest/gtest.h>

#include <QQmlProperty>
#include <QTest>
#include <vector>

#include "scene_fixture.h"

namespace kovra::test {
namespace {

// The dialog's window and its two text fields, filled in by openDialog.
struct Fields {
    QQuickWindow* window = nullptr;
    QQuickItem* address = nullptr;
    QQuickItem* port = nullptr;
};

// Opens the window with the "+" button; fails (fatally) when it does not show
// with both fields.
void openDialog(Scene& scene, Fields& fields) {
    // The dialog is looked up before the button is clicked, so it must already exist in the scene
    // while hidden.
    QQuickWindow* window = scene.dialog("addDeviceDialog");
    ASSERT_NE(window, nullptr) << "no addDeviceDialog";
    ASSERT_TRUE(scene.click(scene.item("addDeviceButton")));
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); })) << "the window did not show";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kTimeoutMs));
    // Both fields are searched for under the dialog's own content item, not under the main
    // window's.
    fields = {window, scene.item(window->contentItem(), "addressField"),
              scene.item(window->contentItem(), "portField")};
    ASSERT_NE(fields.address, nullptr) << "no addressField";
    ASSERT_NE(fields.port, nullptr) << "no portField";
}

// Its fatal assertion only returns from press, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE.
void press(Scene& scene, const Fields& fields, const char* button) {
    ASSERT_TRUE(scene.click(scene.item(fields.window->contentItem(), button)));
}

// On failure the message shows both the text typed and what the field ended up holding.
void type(Scene& scene, QQuickItem* field, const QString& text) {
    ASSERT_TRUE(scene.typeInto(field, text))
        << "typed " << text.toStdString() << ", the field shows "
        << field->property("text").toString().toStdString();
}

// A first opening in a fresh scene; once Save or Cancel has run, later openings show an empty
// port, as the tests below check.
TEST(AddDevice, OpensWithEmptyAddressAndThePresetPort) {
    Scene scene;
    Fields dialog;
    ASSERT_NO_FATAL_FAILURE(openDialog(scene, dialog));
    EXPECT_EQ(dialog.window->title(), "Add Device");
    EXPECT_EQ(dialog.window->width(), 400);
    EXPECT_EQ(dialog.window->height(), 140);
    EXPECT_EQ(dialog.window->modality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog.address->property("text").toString(), "");
    EXPECT_EQ(dialog.port->property("text").toString(), "25379");
}

TEST(AddDevice, SaveStoresOnlyARealAddressAndPort) {
    struct Case {
        QString address, port;
        bool saved;
        QString shownAddress;  // the new row's title
        int storedPort;
    };
    // Opening a saved row asks its server for the password: every address
    // that can be reached lies on this machine.
    const std::vector<Case> cases = {
        {"127.0.0.5", "25379", true, "127.0.0.5", 25379},
        {"  127.0.0.6  ", "8080", true, "127.0.0.6", 8080},
        {"localhost", "65535", true, "localhost", 65535},
        {"127.0.0.7", "1", true, "127.0.0.7", 1},
        {"", "25379", false, {}, 0},
        {"   ", "25379", false, {}, 0},
        {"10.0.0.3", "", false, {}, 0},
        {"10.0.0.3", "abc", false, {}, 0},
        {"10.0.0.3", "0", false, {}, 0},
        {"10.0.0.3", "65536", false, {}, 0},
        {"10.0.0.3", "-5", false, {}, 0},
        {"10.0.0.3", "12.5", false, {}, 0},
        {"10.0.0.3", "99999999999", false, {}, 0},
    };
    // One scene serves every case, so the row count is taken before each case, and a saved case
    // must add exactly one row, at index before.
    Scene scene;
    // Every case ends with the dialog closed by Save or Cancel, so each case opens it again.
    for (const Case& c : cases) {
        SCOPED_TRACE((c.address + " / " + c.port).toStdString());
        const int before = scene.repeaterCount("manuallyAddedServerRepeater");
        Fields dialog;
        ASSERT_NO_FATAL_FAILURE(openDialog(scene, dialog));
        ASSERT_NO_FATAL_FAILURE(type(scene, dialog.address, c.address));
        ASSERT_NO_FATAL_FAILURE(type(scene, dialog.port, c.port));
        ASSERT_NO_FATAL_FAILURE(press(scene, dialog, "saveButton"));

        if (c.saved) {
            ASSERT_TRUE(waitFor([&] { return !dialog.window->isVisible(); }));
            ASSERT_EQ(scene.repeaterCount("manuallyAddedServerRepeater"), before + 1);
            QQuickItem* row = scene.repeaterItem("manuallyAddedServerRepeater", before);
            ASSERT_NE(row, nullptr) << "no item for the new row";
            EXPECT_EQ(row->property("title").toString(), c.shownAddress);
            // The port goes on to the folder page when the row is opened.
            ASSERT_TRUE(scene.click(row));
            ASSERT_TRUE(waitFor([&] { return scene.stackDepth() == 2; }));
            EXPECT_EQ(scene.topPage()->property("hostPort").toString(),
                      QString::number(c.storedPort));
            QObject* stack = scene.object("menuStackView");
            // pop is called through the meta-object with an empty QVariant as its argument; the
            // wait then checks that the stack is back to one page.
            QMetaObject::invokeMethod(stack, "pop", Q_ARG(QVariant, QVariant()));
            ASSERT_TRUE(waitFor([&] { return scene.stackDepth() == 1; }));
            // Reopened after Save: both fields empty, not the preset port.
            Fields again;
            ASSERT_NO_FATAL_FAILURE(openDialog(scene, again));
            EXPECT_EQ(again.address->property("text").toString(), "");
            EXPECT_EQ(again.port->property("text").toString(), "");
            ASSERT_NO_FATAL_FAILURE(press(scene, again, "cancelButton"));
            ASSERT_TRUE(waitFor([&] { return !again.window->isVisible(); }));
        } else {
            // Nothing stored; the window stays open with the texts as typed.
            EXPECT_TRUE(dialog.window->isVisible());
            // A refused case stores no row and leaves both texts as typed. It is then cancelled,
            // which closes the window before the next case.
            EXPECT_EQ(scene.repeaterCount("manuallyAddedServerRepeater"), before);
            EXPECT_EQ(dialog.address->property("text").toString(), c.address);
            EXPECT_EQ(dialog.port->property("text").toString(), c.port);
            ASSERT_NO_FATAL_FAILURE(press(scene, dialog, "cancelButton"));
            ASSERT_TRUE(waitFor([&] { return !dialog.window->isVisible(); }));
        }
    }
}

// close() hides the window and keeps what was typed; Cancel stores nothing (the count stays 0) and
// empties both fields, the port included.
TEST(AddDevice, CancelEmptiesTheFieldsAndTitleBarCloseKeepsThem) {
    Scene scene;
    Fields dialog;
    ASSERT_NO_FATAL_FAILURE(openDialog(scene, dialog));
    ASSERT_NO_FATAL_FAILURE(type(scene, dialog.address, "10.0.0.4"));
    dialog.window->close();  // what the title bar's close button does
    ASSERT_TRUE(waitFor([&] { return !dialog.window->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(openDialog(scene, dialog));
    EXPECT_EQ(dialog.address->property("text").toString(), "10.0.0.4");
    EXPECT_EQ(dialog.port->property("text").toString(), "25379");

    ASSERT_NO_FATAL_FAILURE(press(scene, dialog, "cancelButton"));
    ASSERT_TRUE(waitFor([&] { return !dialog.window->isVisible(); }));
    EXPECT_EQ(scene.repeaterCount("manuallyAddedServerRepeater"), 0);
    ASSERT_NO_FATAL_FAILURE(openDialog(scene, dialog));
    EXPECT_EQ(dialog.address->property("text").toString(), "");
    EXPECT_EQ(dialog.port->property("text").toString(), "");
}

TEST(AddDevice, MainWindowTakesNoInputWhileTheWindowIsOpen) {
    Scene scene;
    Fields dialog;
    ASSERT_NO_FATAL_FAILURE(openDialog(scene, dialog));
    // The dialog is application modal, so this click must not push the help page; after Cancel the
    // same click reaches depth 2.
    ASSERT_TRUE(scene.click(scene.item("helpRow")));
    EXPECT_EQ(scene.stackDepth(), 1);
    ASSERT_NO_FATAL_FAILURE(press(scene, dialog, "cancelButton"));
    ASSERT_TRUE(waitFor([&] { return !dialog.window->isVisible(); }));
    ASSERT_TRUE(scene.click(scene.item("helpRow")));
    EXPECT_TRUE(waitFor([&] { return scene.stackDepth() == 2; }));
}

}  // namespace
}  // namespace kovra::test
