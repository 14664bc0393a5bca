// initKovra in a real process: the folders and the store it makes, the
// database lock, and how a store that cannot be opened ends the process.
#include <sys/stat.h>
#include <unistd.h>

#include "entry_test_support.h"

namespace kovra::test {
namespace {

using StartTest = CoreDriverTest;

// Masks with 07777 so setuid, setgid and sticky bits also count; stat follows symlinks, and if it
// fails the zeroed mode is returned after the failed expectation.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST_F(StartTest, FirstStartMakesTheFoldersAndAnEmptyStore) {
    // A first start with no data folder at all must create the store, its two buckets and the
    // temporary folders, and print nothing.
    DriverRun first = run({"init"});
    EXPECT_EQ(first.status, 0);
    EXPECT_TRUE(first.out.empty()) << first.out.front();  // no report, no diagnostic
    EXPECT_TRUE(first.err.empty()) << first.err.front();

    EXPECT_EQ(modeOf(databasePath()), 0600u);
    EXPECT_EQ(storeTopLevelNames(databasePath()), (std::set<std::string>{"Password", "Settings"}));
    EXPECT_EQ(storeBucket(databasePath(), "Settings"), (std::map<std::string, std::string>{}));
    EXPECT_EQ(storeBucket(databasePath(), "Password"), (std::map<std::string, std::string>{}));
    // The three folders are checked under the test's temp folder, not the system /tmp.
    for (const char* folder : {"/tmp", "/tmp/thumbnail", "/tmp/subtitle"})
        EXPECT_EQ(modeOf(tempFolder + folder), 0700u) << folder;
}

TEST_F(StartTest, AnotherStartKeepsTheStoredValues) {
    // add and setpw write the server-list and Password buckets; they are snapshotted here to
    // compare after a later start.
    ASSERT_EQ(run({"init", "add", "10.0.0.8", "8080", "setpw", "id", "pw"}).status, 0);
    auto servers = storeBucket(databasePath(), "serverItemStructList");
    auto passwords = storeBucket(databasePath(), "Password");
    // Both must be present, or the comparisons after the restart could pass on two missing
    // buckets.
    ASSERT_TRUE(servers && passwords);
    ASSERT_EQ(run({"init"}).status, 0);
    EXPECT_EQ(storeBucket(databasePath(), "serverItemStructList"), servers);
    EXPECT_EQ(storeBucket(databasePath(), "Password"), passwords);
}

TEST_F(StartTest, RefusesATemporaryFolderPlantedAsASymlink) {
    TempFolder elsewhere;
    ASSERT_EQ(symlink(elsewhere.path().c_str(), (tempFolder + "/tmp").c_str()), 0);
    DriverRun started = run({"init", "add", "h", "1"});
    // Status 0: refusing the folder is only printed as an "Error:  " line, nothing is created
    // through the link, and the add still runs and reports once.
    EXPECT_EQ(started.status, 0);
    ASSERT_FALSE(started.out.empty());
    EXPECT_EQ(started.out[0].rfind("Error:  ", 0), 0u) << started.out[0];
    EXPECT_NE(access((elsewhere / "thumbnail").c_str(), F_OK), 0);
    EXPECT_EQ(started.reports().size(), 1u) << "the core works on without its temporary folders";
}

TEST_F(StartTest, ASecondProcessWaitsForTheLockThenEndsWithStatus1) {
    // The holder keeps the store open, and so its lock, until its standard input is closed.
    auto holder = start({"init", "hold"});
    ASSERT_TRUE(holder->waitForLine("HOLDING"));

    // This run waits for the lock and then ends with status 1 and one dated line on standard
    // error; the add never runs, so nothing is reported.
    DriverRun second = run({"init", "add", "h", "1"});
    EXPECT_EQ(second.status, 1);
    ASSERT_EQ(second.err.size(), 1u);
    EXPECT_TRUE(isDatedLine(second.err[0])) << second.err[0];
    EXPECT_TRUE(second.reports().empty());

    holder->closeStdin();
    EXPECT_EQ(holder->waitForExit(), 0);
    holder.reset();
    EXPECT_EQ(run({"init"}).status, 0) << "the lock goes with the process that held it";
}

TEST_F(StartTest, ASecondOpenInTheSameProcessEndsWithStatus1) {
    // A second init opens the store again in the same process and fails just as a second process
    // does.
    DriverRun twice = run({"init", "init"});
    EXPECT_EQ(twice.status, 1);
    ASSERT_EQ(twice.err.size(), 1u);
    EXPECT_TRUE(isDatedLine(twice.err[0])) << twice.err[0];
}

TEST_F(StartTest, AStoreThatCannotBeOpenedEndsWithStatus1) {
    // The data folder's place is taken by a file.
    std::string parent = dataFolder.substr(0, dataFolder.rfind('/'));
    // The parent is made first, so touch succeeds and leaves a plain file where the data folder
    // should go.
    ASSERT_EQ(system(("mkdir -p '" + parent + "' && touch '" + dataFolder + "'").c_str()), 0);
    DriverRun started = run({"init"});
    EXPECT_EQ(started.status, 1);
    ASSERT_EQ(started.err.size(), 1u);
    EXPECT_TRUE(isDatedLine(started.err[0])) << started.err[0];
}

}  // namespace
}  // namespace kovra::test
