// The resource bundles as the program carries them: the scene's files, the
// pictures at their sizes, and every row of the built translation.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>
#include <QTranslator>
#include <memory>
#include <vector>

#include "Startup.h"

namespace {

// Pairs a resource path with the exact pixel width and height its bundled image must have.
struct Picture {
    const char* path;
    int width;
    int height;
};

// Every entry but the first lies under ":/qml/icons/", and the icon-folder test compares those
// names with the folder's listing. Adding or dropping an icon in the bundle therefore needs a
// matching row here, or that set comparison fails.
const Picture kPictures[] = {
    {":/kovra-256.png", 256, 256},
    {":/qml/icons/add.png", 64, 64},
    {":/qml/icons/osx.png", 64, 64},
    {":/qml/icons/windows.png", 64, 64},
    {":/qml/icons/linux.png", 64, 64},
    {":/qml/icons/unknownDevice.png", 64, 64},
    {":/qml/icons/remove.png", 64, 64},
    {":/qml/icons/Satellite Sending Signal.png", 64, 64},
    {":/qml/icons/help.png", 64, 64},
    {":/qml/icons/close.png", 52, 52},
    {":/qml/icons/sharedFolder.png", 64, 64},
    {":/qml/icons/folder.png", 128, 128},
    {":/qml/icons/mediaFile.png", 206, 127},
    {":/qml/icons/play.png", 64, 64},
    {":/qml/icons/pause.png", 64, 64},
    {":/qml/icons/previous.png", 64, 64},
    {":/qml/icons/next.png", 64, 64},
    {":/qml/icons/volume.png", 64, 64},
    {":/qml/icons/mute.png", 64, 64},
    {":/qml/icons/fullscreen.png", 64, 64},
    {":/qml/icons/normalSize.png", 64, 64},
    {":/qml/icons/settings.png", 64, 64},
    {":/qml/icons/checked.png", 64, 64},
};

// A null QImage means the resource path is missing or cannot be decoded. ASSERT stops at the first
// such entry because width, height and alpha checks on a null image say nothing. Each picture must
// also keep an alpha channel.
TEST(ResourcesTest, EveryPictureIsBundledAtItsSizeWithAlpha) {
    for (const Picture& p : kPictures) {
        QImage image(QString::fromUtf8(p.path));
        ASSERT_FALSE(image.isNull()) << p.path;
        EXPECT_EQ(image.width(), p.width) << p.path;
        EXPECT_EQ(image.height(), p.height) << p.path;
        EXPECT_TRUE(image.hasAlphaChannel()) << p.path;
    }
}

// Checks both directions at once: no listed icon is missing from the folder, and no unlisted file
// is bundled there.
TEST(ResourcesTest, TheIconFolderHoldsExactlyTheIcons) {
    QSet<QString> expected;
    for (const Picture& p : kPictures) {
        const QString path = QString::fromUtf8(p.path);
        // mid(12) drops the 12-character prefix ":/qml/icons/", so ":/qml/icons/add.png" becomes
        // "add.png", the form entryList returns.
        if (path.startsWith(":/qml/icons/")) expected << path.mid(12);
    }
    // QDir::Files lists only plain files directly in the folder, not subfolders. Comparing as sets
    // ignores order, and the joined list in the failure message shows what the bundle actually
    // holds.
    const QStringList bundled = QDir(":/qml/icons").entryList(QDir::Files);
    EXPECT_EQ(QSet<QString>(bundled.begin(), bundled.end()), expected)
        << bundled.join(", ").toStdString();
    // The one picture outside the icon folder is checked here, since the set above only covers
    // icons.
    EXPECT_TRUE(QFile::exists(":/kovra-256.png"));
}

// The named list only proves that those files exist on disk. Every .qml file found on disk, listed
// or not, must then have a bundled copy under ":/qml/" with identical bytes.
TEST(ResourcesTest, EverySceneFileOnDiskIsBundledUnderQml) {
    const QStringList named = {"kovra.qml",
                               "PasswordManager.qml",
                               "pc/DesktopView.qml",
                               "control/DeviceListView.qml",
                               "control/SharedFolderListView.qml",
                               "control/LiveBroadcastView.qml",
                               "control/HelpView.qml",
                               "control/deviceListView/DeviceListViewDelegate.qml",
                               "control/deviceListView/DeviceListViewSectionHeader.qml",
                               "control/deviceListView/DeviceListViewCNTVDelegate.qml",
                               "content/ContentView.qml",
                               "content/NavigationBarView.qml",
                               "content/FolderGridViewDelegate.qml",
                               "content/FileGridViewDelegate.qml",
                               "component/ListViewDelegate.qml",
                               "component/MyToast.qml",
                               "component/SliderComponent.qml",
                               "styles/MTButtonStyle.qml",
                               "styles/MTButtonTextStyle.qml",
                               "player/pc/VideoPlayer.qml",
                               "player/pc/PlayControlPanel.qml",
                               "player/pc/SubtitleView.qml",
                               "player/pc/AudioView.qml",
                               "player/pc/VideoControlView.qml",
                               "player/ui/VPControllerBottom.qml"};
    QSet<QString> onDisk;
    const QDir source(KOVRA_QML_SOURCE_DIR);
    // The iterator walks subfolders too, and relativeFilePath turns each hit into a path such as
    // "control/HelpView.qml", the same form as the named list and the bundle paths.
    QDirIterator it(source.path(), {"*.qml"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) onDisk << source.relativeFilePath(it.next());
    for (const QString& name : named) EXPECT_TRUE(onDisk.contains(name)) << name.toStdString();
    for (const QString& name : onDisk) {
        QFile bundled(":/qml/" + name);
        QFile original(source.filePath(name));
        // Both files must open before their contents are compared. A scene file with no bundled
        // copy stops the test here.
        ASSERT_TRUE(bundled.open(QIODevice::ReadOnly)) << name.toStdString();
        ASSERT_TRUE(original.open(QIODevice::ReadOnly)) << name.toStdString();
        // The bundle is rebuilt whenever a scene file changes.
        EXPECT_TRUE(bundled.readAll() == original.readAll())
            << name.toStdString() << " differs from its bundled copy";
    }
}

// Source and translation are QStrings, not literals, because the help row is assembled at run time
// around the web host.
struct Row {
    const char* context;
    QString source;
    QString translation;
};

// Translation lookup matches the source text character for character. The empty strings, the two
// eight-blank lines and the final single blank are all part of the key. Joining with '\n' gives
// for example "\nWatch videos ..." as the start.
QString helpSource() {
    const QString host = QStringLiteral(KOVRA_PRODUCT_WEB_HOST);
    return QStringList{
        "",
        "Watch videos streamed instantly from your computer on your devices.",
        "        ",
        "        ",
        "How to use it?",
        "",
        "1. Go to " + host + ", download and install Kovra Media Server on your computer.",
        "",
        "2. Open the server you just installed, add video folder you want to "
        "share to your devices.",
        "",
        "3. Enjoy the video !",
        "",
        "",
        "For more details, please visit " + host,
        " "}
        .join('\n');
}

// Built from two UTF-8 pieces with the host inserted after each. The host therefore appears twice,
// once per place it occurs in helpSource.
QString helpTranslation() {
    const QString host = QStringLiteral(KOVRA_PRODUCT_WEB_HOST);
    return QString::fromUtf8(
               "<br>科瓦让您轻松实现使用电视、手机和平板观看电脑里的视频。 <br><br><br>"
               "使用说明 <br><br>1. 访问 ") +
           host +
           QString::fromUtf8(
               ", 下载并安装科瓦服务器。 <br><br>2. "
               "打开刚刚安装的服务器，设置你想共享给电视的文件夹，比如您下载了一部高清美剧到c盘的"
               "美剧文件夹，就把这个文件夹添加到服务器。 <br><br>3. 享受精彩的视频吧！ "
               "<br><br><br>更多信息，请访问 ") +
           host;
}

// Yields 45 rows in 13 distinct contexts, and the translation test asserts both counts, so adding
// or removing a row means updating them. Identical source texts such as "Cancel" recur under
// different contexts and are each looked up in their own.
std::vector<Row> translationRows() {
    // Decodes the Chinese literals from UTF-8 explicitly, so every translation is compared as
    // proper Unicode text.
    const auto u = [](const char* text) { return QString::fromUtf8(text); };
    return {
        {"CheckingForUpdateDialog", "Cancel", u("取消")},
        {"CheckingForUpdateDialog", "Checking for updates...", u("检查更新")},
        {"CheckingForUpdateDialog", "Update", u("更新")},
        {"ContentView", "home", u("首页")},
        {"CurrentVersionUptoDateDialog", "OK", u("确认")},
        {"CurrentVersionUptoDateDialog", "You are up to date!", u("已经是最新版本了")},
        {"CurrentVersionUptoDateDialog", "is currently the newest version available.",
         u("已经更新到最新版本了。")},
        {"DeviceListView", "Add Device", u("添加设备")},
        {"DeviceListView", "Kovra Player", u("科瓦播放器")},
        {"DeviceListView", "Cancel", u("取消")},
        {"DeviceListView", "Help", u("帮助")},
        {"DeviceListView", "IP Address", u("服务器地址")},
        {"DeviceListView", "Live Broadcast", u("在线直播")},
        {"DeviceListView", "Local Share", u("本地共享")},
        {"DeviceListView", "Online Services", u("在线服务")},
        {"DeviceListView", "Others", u("其它")},
        {"DeviceListView", "Save", u("保存")},
        {"DeviceListView", "Server Port", u("服务器端口")},
        {"HelpView", helpSource(), helpTranslation()},
        {"HelpView", "Help", u("帮助")},
        {"LiveBroadcastView", "Live Broadcast", u("在线直播")},
        {"LiveBroadcastView", "National Channels", u("央视频道")},
        {"LiveBroadcastView", "Provincial Channels", u("卫视频道")},
        {"PasswordManager", "Cancel", u("取消")},
        {"PasswordManager", "Enter Password", u("输入密码")},
        {"PasswordManager", "Password", u("密码")},
        {"PasswordManager", "Save", u("保存")},
        {"PlayControlPanel", "Audio", u("声音")},
        {"PlayControlPanel", "Subtitle", u("字幕")},
        {"PlayControlPanel", "Video", u("视频")},
        {"PullToRefreshFlickable", "Pull and hold to refresh...", u("下拉刷新")},
        {"PullToRefreshFlickable", "Release to refresh...", u("松开执行刷新")},
        {"SubtitleView", "Load Subtitle", u("加载字幕")},
        {"SubtitleView", "Please choose a file", u("请选择文件")},
        {"UpdateAvailableDialog", "Kovra Media Player Update Available",
         u("科瓦多媒体播放器有新版本了")},
        {"UpdateAvailableDialog", "Click Here!", u("点击这里下载！")},
        {"UpdateAvailableDialog", "Current Version:", u("当前版本")},
        {"UpdateAvailableDialog", "Download:", u("下载")},
        {"UpdateAvailableDialog", "New Version: ", u("新版本")},
        {"VideoControlView", "Brightness", u("亮度")},
        {"VideoControlView", "Contrast", u("对比度")},
        {"VideoControlView", "Gamma", u("伽马")},
        {"VideoControlView", "Reset", u("重置")},
        {"VideoControlView", "Saturation", u("饱和度")},
        {"VideoPlayer", "Can't play this video! ", u("无法播放这个视频")},
    };
}

// QTranslator::translate returns an empty string when no entry matches the context and source. The
// per-row checks and the negative checks below both rely on that.
TEST(ResourcesTest, TheBuiltTranslationHoldsEveryRowInItsContext) {
    QTranslator translator;
    // The compiled translation is read from the resource bundle, so this also proves the .qm file
    // is bundled at that path.
    ASSERT_TRUE(translator.load(":/languages/pc/chinese_simple.qm"));
    const std::vector<Row> rows = translationRows();
    ASSERT_EQ(rows.size(), 45u);
    QSet<QString> contexts;
    for (const Row& row : rows) {
        contexts << row.context;
        // translate takes the source as a const char*, so the QString is handed over as UTF-8
        // bytes, which keeps the Chinese-free but multi-line help text intact.
        EXPECT_EQ(translator.translate(row.context, row.source.toUtf8().constData()),
                  row.translation)
            << row.context << " / " << row.source.toStdString();
    }
    // Counts distinct contexts gathered from the rows, guarding against a misspelt context that
    // would form a fourteenth.
    EXPECT_EQ(contexts.size(), 13);
    // Texts that end in a blank are looked up with it.
    EXPECT_EQ(translator.translate("UpdateAvailableDialog", "New Version:"), "");
    EXPECT_EQ(translator.translate("VideoPlayer", "Can't play this video!"), "");
    // A row belongs to its own context only.
    EXPECT_EQ(translator.translate("HelpView", "Save"), "");
}

// For each language, translationFileName must return "chinese_simple.qm" only when the case
// expects Chinese. The name returned for any other language must not exist in the bundle, so
// Cantonese, for example, gets no Chinese translation and no other bundled file.
TEST(ResourcesTest, ChineseIsChosenForEveryChineseLanguageOnly) {
    struct Case {
        QLocale::Language language;
        bool chinese;
    };
    const Case cases[] = {{QLocale::Chinese, true},    {QLocale::English, false},
                          {QLocale::German, false},    {QLocale::Japanese, false},
                          {QLocale::Cantonese, false}, {QLocale::C, false}};
    for (const Case& c : cases) {
        const QString name = kovra::startup::translationFileName(c.language);
        EXPECT_EQ(name == "chinese_simple.qm", c.chinese) << name.toStdString();
        EXPECT_EQ(QFile::exists(":/languages/pc/" + name), c.chinese) << name.toStdString();
    }
}

// Compiles an inline QML document that copies Qt.application.domain into a property, then expects
// it to equal KOVRA_PRODUCT_WEB_HOST. The file URL only names the document; nothing is read from
// it.
TEST(ResourcesTest, TheSceneReadsTheWebHostAsTheOrganisationDomain) {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(
        "import QtQml 2.2\nQtObject { property string domain: Qt.application.domain }",
        QUrl::fromLocalFile("/nonexistent/domain.qml"));
    // create returns null if the document fails to compile or instantiate. The assertion message
    // then reports the component's error text and status, and unique_ptr frees the object at the
    // end of the test.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString() << component.status();
    EXPECT_EQ(object->property("domain").toString(), QStringLiteral(KOVRA_PRODUCT_WEB_HOST));
}

}  // namespace
