// The one-file store: file mode, lock, transactions and the prepared buckets,
// checked on real LMDB files.
#include "key_value_store.h"

#include <gtest/gtest.h>
#include <lmdb.h>
#include <sys/stat.h>

#include <set>

#include "client.h"
#include "test_support.h"

namespace kovra {
namespace {

using namespace std::chrono_literals;
using test::StdoutCapture;
using test::TempFolder;

// Opens with owner-only mode, a one-second lock wait and the default map size unless a test asks
// for less; on failure the error text is shown with the test failure.
std::unique_ptr<KeyValueStore> openStore(const std::string& path,
                                         size_t mapSize = KeyValueStore::defaultMapSize) {
    std::string error;
    auto store = KeyValueStore::Open(path, 0600, 1s, error, mapSize);
    EXPECT_TRUE(store) << error;
    return store;
}

TEST(KeyValueStore, CreatesTheFileForTheOwnerOnly) {
    TempFolder folder;
    // With umask 0 nothing is masked, so a 0600 result must come from the mode the store sets
    // itself.
    mode_t previous = umask(0);  // the store's own mode must do it
    auto store = openStore(folder / "kovra.db");
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat((folder / "kovra.db").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // One file: no lock file beside it.
    EXPECT_NE(access((folder / "kovra.db-lock").c_str(), F_OK), 0);
}

TEST(KeyValueStore, PreparesExactlyTheTwoEmptyBuckets) {
    TempFolder folder;
    {
        auto store = openStore(folder / "kovra.db");
        // An empty string means success; the View and Update callbacks follow the same rule.
        EXPECT_EQ(initDatabase(*store), "");
        store->View([](StoreTransaction& transaction) -> std::string {
            for (const char* name : {"Settings", "Password"}) {
                auto bucket = transaction.Bucket(name);
                EXPECT_TRUE(bucket.has_value()) << name;
                if (bucket) {
                    // Both buckets start empty, so the password map is not yet there.
                    EXPECT_FALSE(bucket->Get("passwordMap").has_value());
                }
            }
            // Preparing the store makes only these two buckets; the server-list bucket is left for
            // later saves.
            EXPECT_FALSE(transaction.Bucket("serverItemStructList").has_value());
            return "";
        });
    }
    // Runs after the block has closed the store, so the file is read directly and must hold
    // exactly these two names.
    EXPECT_EQ(test::storeTopLevelNames(folder / "kovra.db"),
              (std::set<std::string>{"Password", "Settings"}));
}

TEST(KeyValueStore, AnExistingFileIsSetToTheOwnerOnly) {
    TempFolder folder;
    // The first open creates the file, and reset closes it so the chmod and the reopen act on a
    // closed store.
    openStore(folder / "kovra.db").reset();
    ASSERT_EQ(chmod((folder / "kovra.db").c_str(), 0644), 0);
    auto store = openStore(folder / "kovra.db");
    struct stat info {};
    ASSERT_EQ(stat((folder / "kovra.db").c_str(), &info), 0);
    // Reopening tightens 0644 back to 0600.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(KeyValueStore, RefusesAFileOfAnotherUser) {
    TempFolder folder;
    openStore(folder / "kovra.db").reset();
    ASSERT_EQ(chmod((folder / "kovra.db").c_str(), 0666), 0);
    // chown only works as root, so otherwise the test is skipped.
    if (chown((folder / "kovra.db").c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "handing a file to another user needs root";
    std::string error;
    EXPECT_FALSE(KeyValueStore::Open(folder / "kovra.db", 0600, 200ms, error));
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
    struct stat info {};
    ASSERT_EQ(stat((folder / "kovra.db").c_str(), &info), 0);
    // The ownership check comes before any change of mode, so the refused file keeps 0666.
    EXPECT_EQ(info.st_mode & 07777, 0666u) << "a refused file is left as it is";
}

TEST(KeyValueStore, SecondOpenWaitsForTheLockThenFails) {
    TempFolder folder;
    auto first = openStore(folder / "kovra.db");
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    // The first handle still holds the lock, so this open must wait out its 200 ms bound and then
    // give up.
    auto second = KeyValueStore::Open(folder / "kovra.db", 0600, 200ms, error);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Waits the whole bound, and not much longer (the margin is for a loaded machine).
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 200ms + 30s);
    EXPECT_FALSE(second);
    EXPECT_NE(error.find("timeout"), std::string::npos) << error;

    first.reset();  // closing releases the lock
    second = KeyValueStore::Open(folder / "kovra.db", 0600, 200ms, error);
    EXPECT_TRUE(second) << error;
}

TEST(KeyValueStore, FailsOnAFileThatIsNoStore) {
    TempFolder folder;
    {
        std::FILE* file = std::fopen((folder / "kovra.db").c_str(), "wb");
        // 8192 bytes of 'x' are not a valid store, so Open must fail with an error text.
        std::string junk(8192, 'x');
        std::fwrite(junk.data(), 1, junk.size(), file);
        std::fclose(file);
    }
    std::string error;
    EXPECT_FALSE(KeyValueStore::Open(folder / "kovra.db", 0600, 200ms, error));
    EXPECT_FALSE(error.empty());
    // Open does not make a missing parent folder; this fails too and also sets an error.
    EXPECT_FALSE(KeyValueStore::Open(folder / "missing/kovra.db", 0600, 200ms, error));
    EXPECT_FALSE(error.empty());
}

TEST(KeyValueStore, RollsBackAFailedTransactionAndKeepsCommittedOnes) {
    TempFolder folder;
    {
        auto store = openStore(folder / "kovra.db");
        EXPECT_EQ(store->Update([](StoreTransaction& transaction) -> std::string {
            std::string error;
            auto bucket = transaction.CreateBucketIfNotExists("kept", error);
            // The length-3 constructor keeps the embedded NUL, so the check at the end shows that
            // binary values survive a commit and reopen.
            return bucket ? bucket->Put("k", std::string("v\0w", 3)) : error;
        }),
                  "");
        EXPECT_EQ(store->Update([](StoreTransaction& transaction) -> std::string {
            std::string error;
            // Returning a non-empty string from Update rolls back everything in the transaction,
            // the new bucket and the changed value alike, and Update returns that string.
            EXPECT_TRUE(transaction.CreateBucketIfNotExists("dropped", error));
            auto kept = transaction.Bucket("kept");
            kept->Put("k", "changed");
            return "refused";
        }),
                  "refused");
    }
    auto store = openStore(folder / "kovra.db");
    store->View([](StoreTransaction& transaction) -> std::string {
        EXPECT_FALSE(transaction.Bucket("dropped").has_value());
        auto kept = transaction.Bucket("kept");
        EXPECT_TRUE(kept.has_value());
        if (kept) {
            EXPECT_EQ(kept->Get("k"), std::string_view("v\0w", 3));
        }
        std::string error;
        // A View transaction is read-only, so creating a bucket there fails and fills in the
        // error.
        EXPECT_FALSE(transaction.CreateBucketIfNotExists("x", error).has_value());
        EXPECT_FALSE(error.empty());
        return "";
    });
}

TEST(KeyValueStore, ReopeningKeepsContents) {
    TempFolder folder;
    {
        auto store = openStore(folder / "kovra.db");
        initDatabase(*store);
        store->Update([](StoreTransaction& transaction) -> std::string {
            // Bucket("Password") is dereferenced directly because initDatabase has just made it.
            return transaction.Bucket("Password")->Put("passwordMap", "\x01\x02");
        });
    }
    auto store = openStore(folder / "kovra.db");
    // Preparing again over existing buckets succeeds and leaves their contents alone.
    EXPECT_EQ(initDatabase(*store), "");
    store->View([](StoreTransaction& transaction) -> std::string {
        // The string_view is built from a C string, so its length is 2.
        EXPECT_EQ(transaction.Bucket("Password")->Get("passwordMap"), std::string_view("\x01\x02"));
        return "";
    });
}

TEST(KeyValueStore, PreparingRollsBackWholeWhenABucketCannotBeMade) {
    TempFolder folder;
    {
        // A plain key named "Password" in the main database blocks that bucket.
        MDB_env* env = nullptr;
        // The file is opened with raw LMDB. MDB_NOSUBDIR treats the path as a single file and
        // MDB_NOLOCK avoids a lock file, which matches the store's one-file layout.
        mdb_env_create(&env);
        ASSERT_EQ(mdb_env_open(env, (folder / "kovra.db").c_str(), MDB_NOSUBDIR | MDB_NOLOCK, 0600),
                  0);
        MDB_txn* txn = nullptr;
        mdb_txn_begin(env, nullptr, 0, &txn);
        MDB_dbi dbi = 0;
        mdb_dbi_open(txn, nullptr, 0, &dbi);
        MDB_val key{8, const_cast<char*>("Password")}, value{1, const_cast<char*>("x")};
        // An 8-byte plain value under "Password" in the unnamed database keeps LMDB from opening a
        // named database by that name.
        ASSERT_EQ(mdb_put(txn, dbi, &key, &value, 0), 0);
        ASSERT_EQ(mdb_txn_commit(txn), 0);
        mdb_env_close(env);
    }
    // Captures standard output, where initDatabase prints its "Error:  " line.
    StdoutCapture output;
    auto store = openStore(folder / "kovra.db");
    std::string error = initDatabase(*store);
    // The returned error begins with "create bucket: ", and exactly one printed error line with
    // some text after its prefix is expected.
    EXPECT_EQ(error.rfind("create bucket: ", 0), 0u) << error;
    auto errors = output.linesStartingWith("Error:  ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_GT(errors[0].size(), std::string("Error:  ").size());
    // "Settings" came first and went with the rollback.
    store->View([](StoreTransaction& transaction) -> std::string {
        EXPECT_FALSE(transaction.Bucket("Settings").has_value());
        return "";
    });
}

}  // namespace
}  // namespace kovra
