// The frame of the scene: the two panes, the left pane's fixed width, the
// right pane's line, and the toast.
#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QQmlProperty>

#include "scene_fixture.h"

namespace kovra::test {
namespace {

TEST(SceneFrame, StartsWithServerListAndEmptyRightPaneUnderAGreyLine) {
    Scene scene;
    EXPECT_EQ(scene.stackDepth(), 1);
    EXPECT_EQ(scene.topPage(), scene.item("deviceListView"));
    EXPECT_EQ(scene.item("contentArea")->property("index").toInt(), -1);
    EXPECT_FALSE(scene.item("contentView")->isVisible());

    QImage image;
    ASSERT_TRUE(waitFor([&] {
        image = scene.grab();
        return image.pixelColor(600, 0) == QColor("darkgrey");
    }));
    EXPECT_EQ(image.pixelColor(600, 1), QColor("white"));
    EXPECT_EQ(image.pixelColor(1000, 300), QColor("white"));
    // The left pane's header, left of its title.
    EXPECT_EQ(image.pixelColor(5, 20), QColor("#222f3e"));
    EXPECT_EQ(scene.item("controlView")->width(), 200);
}

TEST(SceneFrame, LeftPaneStays200WideWhateverTheWindowWidth) {
    Scene scene;
    for (int width : {1100, 1600, 500, 260, 201}) {
        SCOPED_TRACE(width);
        scene.view().resize(width, 600);
        ASSERT_TRUE(waitFor([&] { return scene.root()->width() == width; }));
        ASSERT_TRUE(waitFor([&] { return scene.item("contentArea")->x() == 200; }));
        EXPECT_EQ(scene.item("controlView")->width(), 200);
        EXPECT_EQ(scene.item("contentArea")->width(), width - 200);
    }
}

TEST(SceneFrame, ToastShowsAMessageAndHidesItAgain) {
    Scene scene;
    QObject* toast = scene.object("toast");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->property("opacity").toReal(), 0.0);

    scene.call(toast, "showToast", {QStringLiteral("Can't play this video! ")});
    EXPECT_TRUE(toast->property("isShow").toBool());
    ASSERT_TRUE(waitFor([&] { return toast->property("opacity").toReal() == 1.0; }));
    EXPECT_TRUE(scene.findByText(qobject_cast<QQuickItem*>(toast), "Can't play this video! "));
    // Centred above the bottom edge by its own height.
    auto* item = qobject_cast<QQuickItem*>(toast);
    EXPECT_NEAR(item->x() + item->width() / 2, scene.root()->width() / 2, 1);
    EXPECT_NEAR(item->y() + 2 * item->height(), scene.root()->height(), 1);

    ASSERT_TRUE(waitFor([&] { return !toast->property("isShow").toBool(); }));
    ASSERT_TRUE(waitFor([&] { return toast->property("opacity").toReal() == 0.0; }));
}

TEST(SceneFrame, SecondToastReplacesTheFirstAndRestartsItsTime) {
    Scene scene;
    QObject* toast = scene.object("toast");
    ASSERT_NE(toast, nullptr);
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    scene.call(toast, "showToast", {QStringLiteral("first")});
    // The fade-in takes 400 ms, so the second message comes well after the first.
    ASSERT_TRUE(waitFor([&] { return toast->property("opacity").toReal() == 1.0; }));
    const qint64 gap = sinceFirst.elapsed();
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    scene.call(toast, "showToast", {QStringLiteral("second")});
    EXPECT_TRUE(scene.findByText(qobject_cast<QQuickItem*>(toast), "second"));
    EXPECT_FALSE(scene.findByText(qobject_cast<QQuickItem*>(toast), "first"));

    ASSERT_TRUE(waitFor([&] { return !toast->property("isShow").toBool(); }));
    // Not at 2 s after the first message: 2 s after the second (Qt's coarse
    // timers may fire up to 5 % early).
    EXPECT_GE(sinceFirst.elapsed(), gap + 1900);
    EXPECT_GE(sinceSecond.elapsed(), 1900);
}

}  // namespace
}  // namespace kovra::test
