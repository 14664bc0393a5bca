// The live-channel page (the real catalogue of the core) and the help page in
// English and in the Chinese translation.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTranslator>

#include "SignalHandler.h"
#include "scene_fixture.h"

namespace kovra::test {
namespace {

// Parses the catalogue text from SignalHandler's getCNTV, walks its "categories" and keeps the
// "streams" array of the category whose "channelID" equals categoryId. If several categories
// match, the last one wins. If none match, or the text is not a JSON object, the result is an
// empty array, which the first test asserts against.
QJsonArray streamsOf(const QString& categoryId) {
    const QJsonObject catalogue =
        QJsonDocument::fromJson(SignalHandler::instance()->getCNTV().toUtf8()).object();
    QJsonArray streams;
    for (const QJsonValue& category : catalogue.value("categories").toArray())
        if (category.toObject().value("channelID").toString() == categoryId)
            streams = category.toObject().value("streams").toArray();
    return streams;
}

// The help page's exact expected text, spaces and newlines included, with the web host macro put
// in twice. The translation test also uses it as the source text for its lookup, so a change to
// the page's English must be made here as well.
QString englishHelp() {
    const QString host = QStringLiteral(KOVRA_PRODUCT_WEB_HOST);
    return "\nWatch videos streamed instantly from your computer on your devices.\n        \n"
           "        \nHow to use it?\n\n1. Go to " +
           host +
           ", download and install Kovra Media Server on your computer.\n\n2. Open the server "
           "you just installed, add video folder you want to share to your devices.\n\n3. "
           "Enjoy the video !\n\n\nFor more details, please visit " +
           host + "\n ";
}

// Clicks a row of the main page and waits until the menu stack is two deep, so the opened page is
// on top. A failed ASSERT only leaves this helper, which is why callers wrap it in
// ASSERT_NO_FATAL_FAILURE.
void openPage(Scene& scene, const char* row) {
    ASSERT_TRUE(scene.click(scene.item(row)));
    ASSERT_TRUE(waitFor([&] { return scene.stackDepth() == 2; }));
}

TEST(LiveChannels, BothGroupsListTheirCategorysChannels) {
    Scene scene;
    ASSERT_NO_FATAL_FAILURE(openPage(scene, "liveBroadcastRow"));
    // Opening the live page leaves the content area unselected: its index stays at -1.
    EXPECT_EQ(scene.item("contentArea")->property("index").toInt(), -1);
    EXPECT_NE(scene.findByText(scene.topPage(), "Live Broadcast"), nullptr);
    EXPECT_NE(scene.findByText(scene.topPage(), "National Channels"), nullptr);
    EXPECT_NE(scene.findByText(scene.topPage(), "Provincial Channels"), nullptr);

    struct Group {
        const char* repeater;
        const char* category;
    };
    // Each group pairs a repeater with the catalogue category it must list: "yangshi" feeds the
    // national list and "weishi" the provincial one.
    for (const Group& group : {Group{"nationalChannelsListRepeater", "yangshi"},
                               Group{"provincialChannelsListRepeater", "weishi"}}) {
        SCOPED_TRACE(group.repeater);
        const QJsonArray streams = streamsOf(group.category);
        ASSERT_FALSE(streams.isEmpty());
        // The page fills its lists once it has slid in.
        ASSERT_TRUE(waitFor([&] { return scene.repeaterCount(group.repeater) == streams.size(); }))
            << scene.repeaterCount(group.repeater) << " rows of " << streams.size();
        // Rows are checked by position, so the page must keep the catalogue's order: row i's title
        // is stream i's displayName.
        for (int i = 0; i < streams.size(); ++i) {
            QQuickItem* row = scene.repeaterItem(group.repeater, i);
            ASSERT_NE(row, nullptr) << "no row " << i;
            EXPECT_EQ(row->property("title").toString(),
                      streams[i].toObject().value("displayName").toString());
        }
    }

    ASSERT_TRUE(scene.click(scene.item(scene.topPage(), "closeButton")));
    ASSERT_TRUE(waitFor([&] { return scene.stackDepth() == 1; }));
}

TEST(LiveChannels, ClickingAChannelPlaysThatChannelsId) {
    // The recording scene's videoPlayer counts its calls in callCount and keeps the last one in
    // lastCall, so the test can read what a click asked it to play.
    Scene scene(QUrl::fromLocalFile(KOVRA_SCENE_TEST_DIR "/recording_scene.qml"));
    ASSERT_NO_FATAL_FAILURE(openPage(scene, "liveBroadcastRow"));
    QObject* player = scene.object("videoPlayer");
    struct Pick {
        const char* repeater;
        const char* category;
        int index;
    };
    int calls = 0;
    for (const Pick& pick : {Pick{"nationalChannelsListRepeater", "yangshi", 0},
                             Pick{"provincialChannelsListRepeater", "weishi", 1}}) {
        SCOPED_TRACE(pick.repeater);
        // The expected id is the channelID of the stream at the clicked row's index, for example
        // the second "weishi" stream for pick index 1.
        const QString id =
            streamsOf(pick.category)[pick.index].toObject().value("channelID").toString();
        // The page fills its lists once it has slid in.
        QQuickItem* row = nullptr;
        // The assignment inside the condition keeps the found row for the click that follows the
        // wait.
        ASSERT_TRUE(waitFor([&] {
            return (row = scene.repeaterItem(pick.repeater, pick.index)) != nullptr;
        })) << "no row "
            << pick.index;
        ASSERT_TRUE(scene.click(row));
        // calls holds the clicks made so far, so the first click must raise callCount to 1 and the
        // second to 2. Each wait therefore sees exactly one new call.
        ASSERT_TRUE(waitFor([&] { return player->property("callCount").toInt() == calls + 1; }));
        ++calls;
        EXPECT_EQ(player->property("lastCall").toString(), "playCntvChannel " + id);
        // A row that played its category's id instead of the stream's would fail here.
        EXPECT_NE(id, pick.category);
    }
    // Playing a channel leaves the live page open.
    EXPECT_EQ(scene.stackDepth(), 2);
}

TEST(Help, EnglishTextKeepsItsLinesAndScrolls) {
    Scene scene;
    ASSERT_NO_FATAL_FAILURE(openPage(scene, "helpRow"));
    EXPECT_NE(scene.findByText(scene.topPage(), "Help"), nullptr);
    QQuickItem* text = scene.item(scene.topPage(), "helpText");
    ASSERT_NE(text, nullptr) << "no helpText";
    EXPECT_EQ(text->property("text").toString(), englishHelp());
    // The newlines in the text are kept as line breaks.
    EXPECT_GE(text->property("lineCount").toInt(), 15);

    // Shrinking the view makes the text taller than its flickable; without that, the wheel has
    // nothing to scroll.
    scene.view().resize(500, 300);
    // This relies on the text sitting two levels inside its flickable.
    QQuickItem* flickable = text->parentItem()->parentItem();
    ASSERT_TRUE(waitFor(
        [&] { return flickable->property("contentHeight").toReal() > flickable->height(); }));
    // The mouse wheel over the text scrolls it.
    const QPointF point =
        flickable->mapToScene(QPointF(flickable->width() / 2, flickable->height() / 2));
    scene.wheel(point, 1);
    EXPECT_TRUE(waitFor([&] { return flickable->property("contentY").toReal() > 0; }));
}

TEST(Help, ChineseTranslationIsRichTextWithTheSameHost) {
    QTranslator translator;
    // The test is skipped rather than failed when the .qm file is absent from the resources.
    if (!translator.load(QStringLiteral(":/languages/pc/chinese_simple.qm")))
        GTEST_SKIP() << "the Chinese translation is not in the resources";
    // The translator is installed before the scene is built. retranslate then makes the engine's
    // qsTr bindings evaluate again.
    QCoreApplication::installTranslator(&translator);
    Scene scene;
    scene.view().engine()->retranslate();

    EXPECT_NE(scene.findByText(scene.item("deviceListView"), QString::fromUtf8("科瓦播放器")),
              nullptr);
    ASSERT_NO_FATAL_FAILURE(openPage(scene, "helpRow"));
    QQuickItem* text = scene.item(scene.topPage(), "helpText");
    ASSERT_NE(text, nullptr) << "no helpText";
    const QString shown = text->property("text").toString();
    // The shown text must be the translation of the English source under the "HelpView" context.
    EXPECT_EQ(shown, translator.translate("HelpView", englishHelp().toUtf8().constData()));
    EXPECT_TRUE(shown.startsWith("<br>"));
    EXPECT_TRUE(shown.contains(QStringLiteral(KOVRA_PRODUCT_WEB_HOST)));
    // Broken at every "<br>": many lines although it holds no newline.
    EXPECT_GE(text->property("lineCount").toInt(), 10);

    // The breadcrumb's first entry.
    scene.item("contentArea")->setProperty("index", 0);
    // The address, port and path give the breadcrumb a first crumb to show.
    scene.call(scene.object("contentView"), "setContentView",
               {"", "127.0.0.1", "1", "srv", "/srv"});
    QObject* bar = scene.object("navigationBar");
    QQuickItem* crumbText = nullptr;
    // The bar makes its crumbs' items with its next layout.
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* crumb = nullptr;
        // itemAtIndex is asked again on each poll because the crumb's item may not exist yet.
        QMetaObject::invokeMethod(bar, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, crumb),
                                  Q_ARG(int, 0));
        crumbText = scene.item(crumb, "crumbText");
        return crumbText != nullptr;
    })) << "no crumbText in the first crumb";
    // The first crumb shows the translated label.
    EXPECT_EQ(crumbText->property("text").toString(), QString::fromUtf8("首页"));
    // The translator is installed process-wide, so it is removed here and later tests in the same
    // process see English.
    QCoreApplication::removeTranslator(&translator);
}

}  // namespace
}  // namespace kovra::test
