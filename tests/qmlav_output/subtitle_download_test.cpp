// Subtitle downloads from the test media server on 127.0.0.1: what is
// accepted and renamed, what is refused (schemes, statuses, suffixes,
// redirects, sizes, broken and stalled servers), one download at a time, the
// per-media limit, and a media change in the middle of a download.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "QmlAvSubtitle.h"
#include "qmlav_test_support.h"
#include "test_media_server.h"

namespace kovra::test {
namespace {

// Drives a QmlAvSubtitle bound to a TestPlayer playing a long generated clip, while a
// TestMediaServer on loopback answers with routes, redirects and faults that each test sets up.
// Each test calls load and counts loadFinished and loadError through signal spies, expecting
// exactly one of the two per load. Kept files are looked for in the single folder the object
// creates under the process's temporary location, found by the application-name prefix that
// createdTempFolders matches. kSrt is one cue shown for twenty seconds.
const std::string kSrt = "1\n00:00:00,000 --> 00:00:20,000\nHello\n";

// Zero or several matching folders both give an empty string, so a leftover folder from another
// object makes later checks fail instead of picking one.
QString createdFolder() {
    const QStringList folders = createdTempFolders();
    return folders.size() == 1 ? folders.front() : QString();
}

// With no single folder the list is empty, so checks that expect no files also pass before any
// folder exists.
QStringList createdFiles() {
    const QString folder = createdFolder();
    return folder.isEmpty() ? QStringList() : filesIn(folder);
}

class SubtitleDownloadTest : public ::testing::Test {
protected:
    // A load can only add a track while media plays, so every test starts with the clip already
    // playing; the test stops here if libVLC gave no instance.
    void SetUp() override {
        ASSERT_TRUE(tp.isOpen());
        server.start();
        ASSERT_TRUE(tp.play("clip_long.mp4"));
    }

    // The target is appended to the server's base address as written, so a query or
    // percent-escapes in it reach QUrl unchanged.
    QUrl url(const std::string& target) const {
        return QUrl(QString::fromStdString(server.baseUrl() + target));
    }
    int finished() const { return finishedSpy.count(); }
    int errors() const { return errorSpy.count(); }
    // Each load should raise exactly one of the two signals, so this sum counts completed loads.
    int outcomes() const { return finished() + errors(); }

    // Starts a load and waits for its one outcome; true for loadFinished.
    bool loadAndWait(const QUrl& address) {
        // Counts are taken before load so the wait sees only this load; the EXPECT_EQ below
        // catches a load that reports twice, and the return is true only if the one new outcome
        // was loadFinished.
        const int before = outcomes();
        const int finishedBefore = finished();
        subtitle.load(address);
        EXPECT_TRUE(waitFor([&] { return outcomes() > before; })) << "no outcome";
        EXPECT_EQ(outcomes(), before + 1);
        return finished() > finishedBefore;
    }

    // Members are built in this order and destroyed in reverse, so the spies are attached before
    // any load and the server outlives the subtitle object.
    TestMediaServer server;
    TestPlayer tp;
    QmlAvSubtitle subtitle{*tp.player};
    QSignalSpy finishedSpy{&subtitle, &QmlAvSubtitle::loadFinished};
    QSignalSpy errorSpy{&subtitle, &QmlAvSubtitle::loadError};
};

TEST_F(SubtitleDownloadTest, RemoteSrtIsDownloadedRenamedAndHandedToLibvlc) {
    server.setRoute("/subs/movie.srt", 200, kSrt, "application/x-subrip");
    // Taken while the clip plays, so the downloaded file's track shows as an increase.
    const uint before = subtitle.count();
    ASSERT_TRUE(loadAndWait(url("/subs/movie.srt")));

    const QStringList files = createdFiles();
    ASSERT_EQ(files.size(), 1);
    // The kept name is url-sub-, six letters or digits and the suffix; the server's name movie.srt
    // is not reused.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^url-sub-[A-Za-z0-9]{6}\\.srt$"))
                    .match(files.front())
                    .hasMatch())
        << files.front().toStdString();
    QFile file(createdFolder() + QLatin1Char('/') + files.front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), kSrt);
    // libVLC reads it: one more track.
    EXPECT_TRUE(waitFor([&] { return subtitle.count() > before; }));
    // One request only: the download is not retried or repeated.
    EXPECT_EQ(server.requestTargets(), std::vector<std::string>{"/subs/movie.srt"});
}

// setUp runs on the shared server before the load; suffix is null and never read for refused rows.
struct DownloadRow {
    const char* name;
    std::function<void(TestMediaServer&)> setUp;
    std::string target;  // on the server, or a whole address when it has a scheme
    bool accepted;
    const char* suffix;  // of the kept file
};

TEST_F(SubtitleDownloadTest, AcceptsOnlyStatus200FromHttpWithASubtitleSuffixAtTheFinalAddress) {
    // Every route serves kSrt, with status 200 unless given.
    auto route = [](const std::string& path, int status = 200) {
        return [path, status](TestMediaServer& s) { s.setRoute(path, status, kSrt, "text/plain"); };
    };
    auto none = [](TestMediaServer&) {};
    // All rows share one server and one subtitle object, so routes and kept files accumulate; the
    // ten accepted rows stay below the thirty-file limit.
    const std::vector<DownloadRow> rows = {
        {"srt", route("/a/movie.srt"), "/a/movie.srt", true, "srt"},
        {"upper-case suffix", route("/a/MOVIE.ASS"), "/a/MOVIE.ASS", true, "ass"},
        {"ssa", route("/a/x.ssa"), "/a/x.ssa", true, "ssa"},
        {"sub", route("/a/x.sub"), "/a/x.sub", true, "sub"},
        {"vtt", route("/a/x.vtt"), "/a/x.vtt", true, "vtt"},
        {"smi", route("/a/x.smi"), "/a/x.smi", true, "smi"},
        {"txt", route("/a/x.txt"), "/a/x.txt", true, "txt"},
        {"query ignored", route("/a/q.srt"), "/a/q.srt?lang=en&x=.exe", true, "srt"},
        {"not a subtitle suffix", route("/a/movie.exe"), "/a/movie.exe", false, nullptr},
        {"playlist suffix", route("/a/list.m3u"), "/a/list.m3u", false, nullptr},
        {"no suffix", route("/a/noext"), "/a/noext", false, nullptr},
        {"encoded slash in the name", route("/a/x.srt/../y.exe"), "/a/x.srt%2F..%2Fy.exe", false,
         nullptr},
        {"404", none, "/a/missing.srt", false, nullptr},
        {"500", route("/a/fail.srt", 500), "/a/fail.srt", false, nullptr},
        {"201 with a body", route("/a/created.srt", 201), "/a/created.srt", false, nullptr},
        {"203 with a body", route("/a/other.srt", 203), "/a/other.srt", false, nullptr},
        {"redirect to a subtitle",
         [](TestMediaServer& s) {
             // Accepted although /r/start has no suffix: the suffix is judged at the final
             // address.
             s.setRedirect("/r/start", "/a/final.srt");
             s.setRoute("/a/final.srt", 200, kSrt, "text/plain");
         },
         "/r/start", true, "srt"},
        {"redirect away from the suffix",
         [](TestMediaServer& s) {
             // The first address ends in .srt, but the final one ends in .exe, so it is refused.
             s.setRedirect("/r/start.srt", "/a/final.exe");
             s.setRoute("/a/final.exe", 200, kSrt, "text/plain");
         },
         "/r/start.srt", false, nullptr},
        {"redirect chain within the bound",
         [](TestMediaServer& s) {
             for (int i = 0; i < 4; ++i)
                 s.setRedirect("/c/" + std::to_string(i), "/c/" + std::to_string(i + 1));
             s.setRedirect("/c/4", "/a/chain.srt");
             s.setRoute("/a/chain.srt", 200, kSrt, "text/plain");
         },
         "/c/0", true, "srt"},
        {"redirect chain past the bound",
         [](TestMediaServer& s) {
             for (int i = 0; i < 9; ++i)
                 s.setRedirect("/l/" + std::to_string(i), "/l/" + std::to_string(i + 1));
             s.setRedirect("/l/9", "/a/long.srt");
             s.setRoute("/a/long.srt", 200, kSrt, "text/plain");
         },
         "/l/0", false, nullptr},
        {"redirect loop", [](TestMediaServer& s) { s.setRedirect("/loop.srt", "/loop.srt"); },
         "/loop.srt", false, nullptr},
        {"redirect to a local file",
         [](TestMediaServer& s) {
             // The file exists and is a subtitle, yet a redirect to a file address is refused.
             s.setRedirect("/r/file.srt", "file://" + media_path("subtitles.srt"));
         },
         "/r/file.srt", false, nullptr},
        {"garbage instead of HTTP",
         [](TestMediaServer& s) { s.setFault("/g/x.srt", Fault::Garbage); }, "/g/x.srt", false,
         nullptr},
        {"body cut short",
         [](TestMediaServer& s) {
             // A 20000-byte body whose connection is cut before the end, so a partial file must
             // not be kept.
             s.setRoute("/cut/x.srt", 200, std::string(20000, 'x'), "text/plain");
             s.setFault("/cut/x.srt", Fault::CutBody);
         },
         "/cut/x.srt", false, nullptr},
        {"ftp", none, "ftp://127.0.0.1/x.srt", false, nullptr},
        {"data", none, "data:text/plain,hello.srt", false, nullptr},
        {"qrc", none, "qrc:/x.srt", false, nullptr},
        {"no host", none, "http:///x.srt", false, nullptr},
    };

    QStringList kept;
    for (const DownloadRow& row : rows) {
        SCOPED_TRACE(row.name);
        row.setUp(server);
        const bool hasScheme = row.target.find(':') != std::string::npos;
        const QUrl address = hasScheme ? QUrl(QString::fromStdString(row.target)) : url(row.target);
        EXPECT_EQ(loadAndWait(address), row.accepted);

        // Only an accepted download leaves a file, named with its suffix.
        const QStringList files = createdFiles();
        // Only files that earlier accepted rows did not leave count as added by this row.
        QStringList added;
        for (const QString& f : files) {
            if (!kept.contains(f)) added << f;
        }
        if (!row.accepted) {
            EXPECT_TRUE(added.isEmpty()) << added.join(' ').toStdString();
            continue;
        }
        ASSERT_EQ(added.size(), 1);
        EXPECT_TRUE(added.front().endsWith(QLatin1Char('.') + QLatin1String(row.suffix)))
            << added.front().toStdString();
        // Updated only after an accepted row, since refused rows must add nothing.
        kept = files;
    }
}

// 0x100000 is 1048576 bytes: exactly that is accepted and one byte more is refused; the 1-byte row
// after the refusals shows that refused downloads leave no partial file.
TEST_F(SubtitleDownloadTest, SizeLimitIsCheckedBeforeEveryChunk) {
    const struct {
        int bytes;
        bool accepted;
    } rows[] = {{0x100000, true}, {0x100001, false}, {3 * 0x100000, false}, {1, true}};
    int keptFiles = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.bytes) + " bytes");
        const std::string path = "/big/" + std::to_string(row.bytes) + ".srt";
        server.setRoute(path, 200, std::string(static_cast<size_t>(row.bytes), 'x'), "text/plain");
        EXPECT_EQ(loadAndWait(url(path)), row.accepted);
        if (row.accepted) ++keptFiles;
        const QStringList files = createdFiles();
        EXPECT_EQ(files.size(), keptFiles);
        for (const QString& f : files) {
            // No kept file exceeds the limit, refused ones included.
            EXPECT_LE(QFile(createdFolder() + QLatin1Char('/') + f).size(), 0x100000);
        }
    }
}

TEST_F(SubtitleDownloadTest, LoadDuringADownloadIsDroppedAndOnlyTheFirstIsReported) {
    server.setRoute("/slow.srt", 200, kSrt, "text/plain");
    server.setRoute("/other.srt", 200, kSrt, "text/plain");
    server.setRoute("/third.srt", 200, kSrt, "text/plain");
    server.setFault("/slow.srt", Fault::Hang);
    subtitle.load(url("/slow.srt"));
    // The second load is made only once the server has the first request, so the download is
    // surely running.
    ASSERT_TRUE(server.waitForRequests(1));
    subtitle.load(url("/other.srt"));
    // A dropped load reports nothing, not even an error.
    EXPECT_EQ(outcomes(), 0);

    // A load from the outcome's handler still finds the download running.
    bool handled = false;
    // Runs once, inside the first outcome's handler, where the download still counts as running,
    // so this load is dropped too.
    QObject::connect(&subtitle, &QmlAvSubtitle::loadFinished, &subtitle, [&] {
        if (handled) return;
        handled = true;
        subtitle.load(url("/other.srt"));
    });
    // Lifting the hang lets /slow.srt complete.
    server.setFault("/slow.srt", Fault::None);
    ASSERT_TRUE(waitFor([&] { return outcomes() == 1; }));
    EXPECT_EQ(finished(), 1);

    EXPECT_TRUE(loadAndWait(url("/third.srt")));
    // /other.srt was never requested by either dropped load.
    EXPECT_EQ(server.requestTargets(), (std::vector<std::string>{"/slow.srt", "/third.srt"}));
    EXPECT_EQ(createdFiles().size(), 2);
}

TEST_F(SubtitleDownloadTest, StalledServerTimesOutAndLaterLoadsWork) {
    server.setFault("/stall.srt", Fault::Hang);
    server.setRoute("/after.srt", 200, kSrt, "text/plain");
    // Refused only if the object's own timeout ends the download before waitFor gives up.
    EXPECT_FALSE(loadAndWait(url("/stall.srt")));
    EXPECT_TRUE(createdFiles().isEmpty());
    EXPECT_TRUE(loadAndWait(url("/after.srt")));
}

TEST_F(SubtitleDownloadTest, MediaChangeDuringADownloadReportsAnErrorAndRemovesTheFolder) {
    server.setRoute("/kept.srt", 200, kSrt, "text/plain");
    ASSERT_TRUE(loadAndWait(url("/kept.srt")));
    const QString folder = createdFolder();
    ASSERT_FALSE(folder.isEmpty());

    server.setFault("/hang.srt", Fault::Hang);
    subtitle.load(url("/hang.srt"));
    ASSERT_TRUE(server.waitForRequests(2));
    // The second request is hanging at this point.
    subtitle.reset();
    // The error is reported during reset itself, without waiting, and the folder with the earlier
    // kept file goes too.
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(finished(), 1);
    EXPECT_FALSE(QFile::exists(folder));

    // Nothing more comes of the ended download; the next one works.
    server.setRoute("/next.srt", 200, kSrt, "text/plain");
    EXPECT_TRUE(loadAndWait(url("/next.srt")));
    // The ended download raises nothing later, and the new download goes into a new folder holding
    // only its own file.
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(createdFiles().size(), 1);
}

TEST_F(SubtitleDownloadTest, DownloadsAndTextsShareTheLimitOfThirtyFilesPerMedia) {
    server.setRoute("/n.srt", 200, kSrt, "text/plain");
    // Fifteen downloads plus fifteen texts make the thirty files.
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(loadAndWait(url("/n.srt")));
        ASSERT_TRUE(
            subtitle.loadFromString(QByteArray::fromStdString(kSrt), QmlAvSubtitle::Subrip));
    }
    // Snapshot to show that the refused load below sends no request.
    const size_t requests = server.requestCount();
    subtitle.load(url("/n.srt"));
    // Refused at once: no download starts.
    EXPECT_EQ(errors(), 1);
    EXPECT_FALSE(subtitle.loadFromString(QByteArray::fromStdString(kSrt), QmlAvSubtitle::Subrip));
    EXPECT_EQ(createdFiles().size(), 30);

    subtitle.reset();
    EXPECT_TRUE(createdTempFolders().isEmpty());
    EXPECT_TRUE(loadAndWait(url("/n.srt")));
    // Only the load after reset reached the server.
    EXPECT_EQ(server.requestCount(), requests + 1);
}

TEST(SubtitleDownloadClosedPlayer, DownloadThatLibvlcRefusesLeavesNoFile) {
    TestMediaServer server;
    server.setRoute("/x.srt", 200, kSrt, "text/plain");
    server.start();
    vlc::player closed;
    QmlAvSubtitle subtitle(closed);
    QSignalSpy finishedSpy(&subtitle, &QmlAvSubtitle::loadFinished);
    QSignalSpy errorSpy(&subtitle, &QmlAvSubtitle::loadError);
    // The player was never opened, so the download completes but libVLC will not take the file.
    subtitle.load(QUrl(QString::fromStdString(server.baseUrl() + "/x.srt")));
    ASSERT_TRUE(waitFor([&] { return errorSpy.count() == 1; }));
    EXPECT_EQ(finishedSpy.count(), 0);
    // Exactly one request: the download happened before the refusal.
    EXPECT_EQ(server.requestCount(), 1u);
    // The refused file is removed, so no file is left whether or not a folder remains.
    EXPECT_TRUE(createdFiles().isEmpty());
}

}  // namespace
}  // namespace kovra::test
