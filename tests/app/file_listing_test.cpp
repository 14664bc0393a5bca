// The folder browser's file listing: the core's listing texts read on a pool
// thread into names and file IDs, texts that are not a listing giving none, a
// newer parse or clear dropping an older result, and the object going while a
// parse runs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThreadPool>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "FileListing.h"

// Texts in failure messages as text, not as UTF-16 units.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using Entry = std::pair<QString, QString>;  // name, file ID

std::vector<Entry> entriesOf(const FileListing& listing) {
    std::vector<Entry> entries;
    for (int i = 0; i < listing.count(); ++i)
        entries.emplace_back(listing.name(i), listing.fileId(i));
    return entries;
}

// A listing as the core writes it: every field, "name", "fileId" and "filePath" among them.
QString bigListing(int files) {
    QString text = QStringLiteral("[");
    for (int i = 0; i < files; ++i) {
        const QString n = QString::number(i);
        if (i > 0) text += QLatin1Char(',');
        text +=
            QStringLiteral(R"({"fileId":"id-)") + n + QStringLiteral(R"(","filePath":"/b/)") + n +
            QStringLiteral(R"(.mkv","fileSize":"0","isDir":false,"modTime":"m","name":"Episode )") +
            n + QStringLiteral(R"(.mkv","isFileBroken":false})");
    }
    return text + QStringLiteral("]");
}

// Every parse task has ended and what they posted has arrived.
void settle() {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
}

TEST(FileListing, ReadsNamesAndFileIdsOfEveryElement) {
    struct Case {
        const char* what;
        QString text;
        std::vector<Entry> entries;
    };
    const std::vector<Case> cases = {
        {"the core's listing, non-ASCII and escapes",
         QStringLiteral(
             R"( [{"fileId":"a\u00fc\/1","filePath":"/电影/x","fileSize":"4","isDir":false,)"
             R"("modTime":"m","name":"儿童 \"Kids\"\n","isFileBroken":false},)"
             R"({"name":"😀 \ud83c\udfac.mkv","fileId":"e2","extra":{"name":"inner","fileId":"no"}}] )"),
         {{QStringLiteral("儿童 \"Kids\"\n"), QStringLiteral("aü/1")},
          {QStringLiteral("😀 🎬.mkv"), QStringLiteral("e2")}}},
        {"an empty array", QStringLiteral("[]"), {}},
        {"null", QStringLiteral("null"), {}},
        {"an empty text", QString(), {}},
        {"an object", QStringLiteral(R"({"name":"a","fileId":"b"})"), {}},
        {"a number", QStringLiteral("42"), {}},
        {"a string", QStringLiteral(R"("[]")"), {}},
        {"a truncated array", QStringLiteral(R"([{"name":"a","fileId":"b"},{"name":"c")"), {}},
        {"garbage after the array", QStringLiteral(R"([{"name":"a","fileId":"b"}] x)"), {}},
        {"garbage", QStringLiteral("<html>"), {}},
        {"elements that are not objects",
         QStringLiteral(
             R"([1, "name", null, true, [{"name":"inner"}], {"name":"a","fileId":"b"}])"),
         {{"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"a", "b"}}},
        {"missing fields",
         QStringLiteral(R"([{"name":"only a name"},{"fileId":"only an ID"},{}])"),
         {{"only a name", ""}, {"", "only an ID"}, {"", ""}}},
        {"values that are not strings",
         QStringLiteral(R"([{"name":12,"fileId":-3},{"name":true,"fileId":false},)"
                        R"({"name":null,"fileId":1.5},{"name":{"name":"x"},"fileId":["y"]}])"),
         {{"12", "-3"}, {"true", "false"}, {"null", "1.5"}, {"", ""}}},
        {"a repeated field, the last counts",
         QStringLiteral(R"([{"name":"first","name":"last","fileId":"i"}])"),
         {{"last", "i"}}},
    };
    for (const Case& c : cases) {
        FileListing listing;
        QSignalSpy parsed(&listing, &FileListing::parsed);
        listing.parse(c.text);
        ASSERT_TRUE(parsed.wait(30000)) << c.what;
        EXPECT_EQ(entriesOf(listing), c.entries) << c.what;
        EXPECT_EQ(listing.name(-1), QString()) << c.what;
        EXPECT_EQ(listing.fileId(listing.count()), QString()) << c.what;
    }
}

// The first thousand entries come first, so the tiles on screen show while
// the rest is read; then all of them, without the count passing through 0.
TEST(FileListing, HandsOverTheFirstEntriesThenKeepsEveryOneAndDropsThemOnClear) {
    FileListing listing;
    QSignalSpy parsed(&listing, &FileListing::parsed);
    QSignalSpy counted(&listing, &FileListing::countChanged);
    std::vector<int> countsWhenParsed;
    QObject::connect(&listing, &FileListing::parsed,
                     [&] { countsWhenParsed.push_back(listing.count()); });
    listing.parse(bigListing(100000));
    while (countsWhenParsed.size() < 2 && parsed.wait(60000)) {
    }
    EXPECT_EQ(countsWhenParsed, (std::vector<int>{1000, 100000}));
    ASSERT_EQ(listing.count(), 100000);
    EXPECT_EQ(counted.count(), 2);
    EXPECT_EQ(listing.name(0), QStringLiteral("Episode 0.mkv"));
    EXPECT_EQ(listing.fileId(99999), QStringLiteral("id-99999"));
    EXPECT_EQ(listing.name(99999), QStringLiteral("Episode 99999.mkv"));
    EXPECT_EQ(listing.filePath(99999), QStringLiteral("/b/99999.mkv"));
    EXPECT_EQ(listing.filePath(100000), QString());
    listing.clear();
    EXPECT_EQ(listing.count(), 0);
    EXPECT_EQ(counted.count(), 3);
    EXPECT_EQ(listing.name(0), QString());
}

// A folder left while its listing is still parsed must never show it.
TEST(FileListing, ANewerParseOrClearDropsTheResultOfAnOlderOne) {
    const QString big = bigListing(100000);
    {
        FileListing listing;
        QSignalSpy parsed(&listing, &FileListing::parsed);
        listing.parse(big);
        listing.parse(QStringLiteral(R"([{"name":"newer","fileId":"n"}])"));
        settle();
        EXPECT_EQ(parsed.count(), 1);
        ASSERT_EQ(listing.count(), 1);
        EXPECT_EQ(entriesOf(listing), (std::vector<Entry>{{"newer", "n"}}));
    }
    {
        FileListing listing;
        QSignalSpy parsed(&listing, &FileListing::parsed);
        listing.parse(big);
        listing.clear();
        settle();
        EXPECT_EQ(parsed.count(), 0);
        EXPECT_EQ(listing.count(), 0);
    }
}

// Under AddressSanitizer a task that used the object after it went would stop
// the test.
TEST(FileListing, GoingWhileAParseRunsOrItsResultWaitsIsSafe) {
    const QString big = bigListing(100000);
    for (int round = 0; round < 4; ++round) {
        auto listing = std::make_unique<FileListing>();
        listing->parse(big);
        listing.reset();
    }
    auto listing = std::make_unique<FileListing>();
    listing->parse(QStringLiteral(R"([{"name":"a","fileId":"b"}])"));
    QThreadPool::globalInstance()->waitForDone();  // the result is posted, not yet in
    listing.reset();
    settle();
    SUCCEED();
}

}  // namespace
