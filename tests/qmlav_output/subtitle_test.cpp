// The subtitle object on a real player: libVLC's subtitle tracks and delay,
// local files, texts written into temporary files, the per-media limit and
// the temporary folder that a media change removes.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrl>
#include <climits>

#include "QmlAvSubtitle.h"
#include "playback_test_support.h"
#include "qmlav_test_support.h"

namespace kovra::test {
namespace {

const QByteArray kSrt = "1\n00:00:00,000 --> 00:00:20,000\nHello\n";

QUrl localSrt() { return QUrl::fromLocalFile(QString::fromStdString(media_path("subtitles.srt"))); }

// The one folder the object created, or empty.
QString createdFolder() {
    const QStringList folders = createdTempFolders();
    return folders.size() == 1 ? folders.front() : QString();
}

class SubtitleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tp.isOpen()); }

    int finished() const { return finishedSpy.count(); }
    int errors() const { return errorSpy.count(); }

    TestPlayer tp;
    QmlAvSubtitle subtitle{*tp.player};
    QSignalSpy finishedSpy{&subtitle, &QmlAvSubtitle::loadFinished};
    QSignalSpy errorSpy{&subtitle, &QmlAvSubtitle::loadError};
};

TEST(SubtitleClosedPlayer, GivesNeutralValuesAndRefusesEveryLoad) {
    vlc::player closed;
    QmlAvSubtitle subtitle(closed);
    QSignalSpy finishedSpy(&subtitle, &QmlAvSubtitle::loadFinished);
    QSignalSpy errorSpy(&subtitle, &QmlAvSubtitle::loadError);

    EXPECT_EQ(subtitle.count(), 0u);
    EXPECT_EQ(subtitle.track(), -1);
    EXPECT_EQ(subtitle.delay(), 0);
    EXPECT_EQ(subtitle.description(0), QString());
    subtitle.setTrack(0);
    subtitle.setDelay(500);
    EXPECT_EQ(subtitle.track(), -1);
    EXPECT_EQ(subtitle.delay(), 0);

    subtitle.load(localSrt());
    EXPECT_EQ(errorSpy.count(), 1);
    EXPECT_FALSE(subtitle.loadFromString(kSrt, QmlAvSubtitle::Subrip));
    EXPECT_EQ(finishedSpy.count(), 0);
    // The file libVLC did not take is gone.
    for (const QString& folder : createdTempFolders()) EXPECT_TRUE(filesIn(folder).isEmpty());
}

TEST_F(SubtitleTest, ReadsLibvlcsTrackListWithItsDisableEntry) {
    ASSERT_TRUE(tp.play("tracks.mp4"));
    // "Disable" and the clip's own track, as libVLC counts them.
    ASSERT_TRUE(waitFor([&] { return subtitle.count() == 2; }));
    EXPECT_EQ(subtitle.description(0), QStringLiteral("Disable"));
    EXPECT_FALSE(subtitle.description(1).isEmpty());
    EXPECT_EQ(subtitle.description(2), QString());
    EXPECT_EQ(subtitle.description(UINT_MAX), QString());

    // Each write waits for its own value: libVLC confirms selections and
    // delays late, and may confirm the one before in between.
    auto selects = [&](int position, int expected) {
        return giveUntilHeld([&] { subtitle.setTrack(position); },
                             [&] { return subtitle.track() == expected; });
    };
    EXPECT_TRUE(selects(1, 1));
    subtitle.setTrack(-1);  // ignored
    EXPECT_EQ(subtitle.track(), 1);
    // Position 0 is "Disable": libVLC then reports no subtitle, which no
    // position stands for.
    EXPECT_TRUE(selects(0, -1));

    // Through the properties that QML uses: milliseconds both ways.
    for (int delay : {1500, -250, 0, 7}) {
        EXPECT_TRUE(giveUntilHeld([&] { EXPECT_TRUE(subtitle.setProperty("delay", delay)); },
                                  [&] { return subtitle.property("delay").toInt() == delay; }))
            << delay << " reads " << subtitle.property("delay").toInt();
    }
    EXPECT_TRUE(giveUntilHeld([&] { EXPECT_TRUE(subtitle.setProperty("track", 1)); },
                              [&] { return subtitle.property("track").toInt() == 1; }));
    EXPECT_EQ(subtitle.property("count").toUInt(), 2u);
}

TEST_F(SubtitleTest, LocalFileIsHandedOverAsItIsAndNotCounted) {
    ASSERT_TRUE(tp.play("clip_long.mp4"));
    const uint before = subtitle.count();
    subtitle.load(localSrt());
    EXPECT_EQ(finished(), 1);
    EXPECT_EQ(errors(), 0);
    // libVLC reads it: one more track.
    EXPECT_TRUE(waitFor([&] { return subtitle.count() > before; }));
    EXPECT_TRUE(createdTempFolders().isEmpty());

    // Local files do not count towards the 30 created files.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(subtitle.loadFromString(kSrt, QmlAvSubtitle::Subrip));
    EXPECT_FALSE(subtitle.loadFromString(kSrt, QmlAvSubtitle::Subrip));

    subtitle.reset();
    EXPECT_TRUE(QFile::exists(localSrt().toLocalFile()));
}

TEST_F(SubtitleTest, TextIsWrittenIntoAFileWithTheSuffixOfItsType) {
    ASSERT_TRUE(tp.play("clip_long.mp4"));
    const struct {
        int type;
        QByteArray text;
        bool accepted;
        const char* suffix;
    } rows[] = {
        {QmlAvSubtitle::Microdvd, "{0}{500}Hello\n", true, "sub"},
        {QmlAvSubtitle::Subrip, kSrt, true, "srt"},
        {QmlAvSubtitle::Dks, "[00:00:01]Hello\n", true, "dks"},
        {QmlAvSubtitle::Vtt, "WEBVTT\n\n00:00.000 --> 00:20.000\nHello\n", true, "vtt"},
        {QmlAvSubtitle::Subrip, QByteArray(0x100000, 'x'), true, "srt"},
        {QmlAvSubtitle::Subrip, QByteArray(0x100001, 'x'), false, nullptr},
        {QmlAvSubtitle::Subrip, QByteArray(), false, nullptr},
        {2, kSrt, false, nullptr},
        {17, kSrt, false, nullptr},
        {-1, kSrt, false, nullptr},
    };
    QStringList seen;
    for (const auto& row : rows) {
        SCOPED_TRACE("type " + std::to_string(row.type) + ", " + std::to_string(row.text.size()) +
                     " bytes");
        EXPECT_EQ(subtitle.loadFromString(row.text, static_cast<QmlAvSubtitle::Type>(row.type)),
                  row.accepted);
        const QString folder = createdFolder();
        const QStringList files = folder.isEmpty() ? QStringList() : filesIn(folder);
        if (!row.accepted) {
            // Nothing was left behind.
            EXPECT_EQ(files, seen);
            continue;
        }
        ASSERT_EQ(files.size(), seen.size() + 1);
        QString added;
        for (const QString& f : files) {
            if (!seen.contains(f)) added = f;
        }
        const QRegularExpression name(QStringLiteral("^str-sub-[A-Za-z0-9]{6}\\.") +
                                      QLatin1String(row.suffix) + QLatin1Char('$'));
        EXPECT_TRUE(name.match(added).hasMatch()) << added.toStdString();
        QFile file(folder + QLatin1Char('/') + added);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), row.text);
        seen = files;
    }
    EXPECT_EQ(finished() + errors(), 0);
}

TEST_F(SubtitleTest, ThirtyCreatedFilesPerMediaThenEveryLoadIsRefusedUntilReset) {
    ASSERT_TRUE(tp.play("clip_long.mp4"));
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(subtitle.loadFromString(kSrt, QmlAvSubtitle::Subrip));
    EXPECT_FALSE(subtitle.loadFromString(kSrt, QmlAvSubtitle::Subrip));
    // Refused at once, before any download or hand-over.
    subtitle.load(localSrt());
    EXPECT_EQ(errors(), 1);
    subtitle.load(QUrl(QStringLiteral("http://127.0.0.1:9/never.srt")));
    EXPECT_EQ(errors(), 2);
    EXPECT_EQ(finished(), 0);

    subtitle.reset();
    EXPECT_TRUE(createdTempFolders().isEmpty());
    EXPECT_TRUE(subtitle.loadFromString(kSrt, QmlAvSubtitle::Subrip));
    subtitle.load(localSrt());
    EXPECT_EQ(finished(), 1);
}

TEST_F(SubtitleTest, ResetRemovesTheFolderWithEveryFileItCreated) {
    ASSERT_TRUE(tp.play("clip_long.mp4"));
    ASSERT_TRUE(subtitle.loadFromString(kSrt, QmlAvSubtitle::Subrip));
    ASSERT_TRUE(subtitle.loadFromString(kSrt, QmlAvSubtitle::Vtt));
    const QString folder = createdFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(filesIn(folder).size(), 2);
    // Private to this user.
    EXPECT_EQ(QFile::permissions(folder) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    subtitle.reset();
    EXPECT_FALSE(QFile::exists(folder));
    subtitle.reset();  // nothing left to remove

    // The next load makes a new folder.
    ASSERT_TRUE(subtitle.loadFromString(kSrt, QmlAvSubtitle::Subrip));
    EXPECT_FALSE(createdFolder().isEmpty());
    EXPECT_NE(createdFolder(), folder);
}

TEST_F(SubtitleTest, TextRefusedByAnIdlePlayerLeavesNoFile) {
    // Open, but no media plays: libVLC has no input to add a file to.
    EXPECT_FALSE(subtitle.loadFromString(kSrt, QmlAvSubtitle::Subrip));
    const QString folder = createdFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(filesIn(folder).isEmpty());
    subtitle.load(localSrt());
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(finished(), 0);
}

}  // namespace
}  // namespace kovra::test
