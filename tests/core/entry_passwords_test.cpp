// Server passwords in a real process: the tokens, the enciphered stored map
// (deciphered here with OpenSSL alone), and what survives a restart.
#include <lmdb.h>

#include <regex>

#include "entry_test_support.h"

namespace kovra::test {
namespace {

using PasswordsEntryTest = CoreDriverTest;

// Reads "passwordMap" from the "Password" bucket. The two marker texts make a missing bucket or
// key show in a failed comparison instead of passing for an empty value.
std::string storedPasswords(const std::string& database) {
    auto bucket = storeBucket(database, "Password");
    if (!bucket) return "(no bucket)";
    auto value = bucket->find("passwordMap");
    return value == bucket->end() ? "(no key)" : value->second;
}

TEST_F(PasswordsEntryTest, StoresTheMapEncipheredAndGivesTheSameTokensAfterARestart) {
    // A password holding a two-byte UTF-8 letter and a double quote, to check escaping in the
    // stored JSON.
    const std::string quoted = "p\xc3\xa4\"ss";
    DriverRun first =
        run({"init",   "setpw", "srv-A", "p1", "setpw", "srv-a", "p2",    "setpw",  "",
             "shared", "setpw", "blank", "",   "setpw", "q",     quoted,  "token",  "srv-A",
             "token",  "srv-a", "token", "",   "token", "blank", "token", "unknown"});
    ASSERT_EQ(first.status, 0);
    EXPECT_TRUE(first.reports().empty()) << "passwords make no report";
    // An empty password gives an empty token, the same as an id that was never set.
    const std::vector<std::string> tokens{expectedToken("p1"), expectedToken("p2"),
                                          expectedToken("shared"), "", ""};
    EXPECT_EQ(first.tokens(), tokens);
    // 22 URL-safe Base64 characters followed by "==".
    static const std::regex tokenForm("[A-Za-z0-9_-]{22}==");
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(std::regex_match(tokens[i], tokenForm)) << tokens[i];

    // Keys come in sorted order, with the quote escaped and the UTF-8 bytes kept raw.
    const std::string json = R"({"":"shared","blank":"","q":"p)"
                             "\xc3\xa4"
                             R"(\"ss","srv-A":"p1","srv-a":"p2"})";
    const std::string stored = storedPasswords(databasePath());
    EXPECT_EQ(stored.size(), json.size()) << "no length, marker or checksum added";
    EXPECT_NE(stored, json);
    EXPECT_EQ(decipherStoredValue(stored), json);

    // The restart asks only for the first four ids, hence the expected list without its last
    // entry.
    DriverRun second =
        run({"init", "token", "srv-A", "token", "srv-a", "token", "", "token", "blank"});
    EXPECT_EQ(second.tokens(), std::vector<std::string>(tokens.begin(), tokens.end() - 1));
}

TEST_F(PasswordsEntryTest, NullTextsSetTheSharedEmptyEntry) {
    // setpw-null overwrites the "" entry just set to "x", leaving an empty password and so an
    // empty token.
    DriverRun started = run({"init", "setpw", "", "x", "setpw-null", "token", ""});
    EXPECT_EQ(started.tokens(), std::vector<std::string>{""});
    EXPECT_EQ(decipherStoredValue(storedPasswords(databasePath())), R"({"":""})");
}

TEST_F(PasswordsEntryTest, AMapStoredWithAnotherKeyStartsEmptyAndIsReplaced) {
    const std::string otherKey = "ffeeddccbbaa99887766554433221100";
    // The first run stores under a key given through KOVRA_STORE_KEY. The second runs with the
    // default key, finds no passwords ("old" has no token), and its save leaves only "new".
    ASSERT_EQ(run({"init", "setpw", "old", "secret"}, {{"KOVRA_STORE_KEY", otherKey}}).status, 0);
    EXPECT_EQ(decipherStoredValue(storedPasswords(databasePath()), otherKey),
              R"({"old":"secret"})");

    DriverRun second = run({"init", "token", "old", "setpw", "new", "fresh", "token", "new"});
    EXPECT_EQ(second.tokens(), (std::vector<std::string>{"", expectedToken("fresh")}));
    EXPECT_EQ(decipherStoredValue(storedPasswords(databasePath())), R"({"new":"fresh"})");
}

TEST_F(PasswordsEntryTest, SavingMakesAMissingPasswordBucket) {
    // A plain key "Settings" makes the start's bucket transaction fail, so the
    // store opens without a "Password" bucket.
    ASSERT_EQ(system(("mkdir -p '" + dataFolder + "'").c_str()), 0);
    {
        // Builds the database file directly. MDB_NOSUBDIR makes databasePath() the file itself,
        // and "Settings" goes into the unnamed main database as a plain value.
        MDB_env* env = nullptr;
        mdb_env_create(&env);
        ASSERT_EQ(mdb_env_open(env, databasePath().c_str(), MDB_NOSUBDIR | MDB_NOLOCK, 0600), 0);
        MDB_txn* txn = nullptr;
        mdb_txn_begin(env, nullptr, 0, &txn);
        MDB_dbi dbi = 0;
        mdb_dbi_open(txn, nullptr, 0, &dbi);
        MDB_val key{8, const_cast<char*>("Settings")}, value{1, const_cast<char*>("x")};
        mdb_put(txn, dbi, &key, &value, 0);
        ASSERT_EQ(mdb_txn_commit(txn), 0);
        mdb_env_close(env);
    }
    DriverRun first = run({"init", "setpw", "id", "pw"});
    ASSERT_EQ(first.status, 0);
    // The Error is the driver's only output line. setpw still stores its password, as the token
    // found after the restart shows.
    ASSERT_EQ(first.out.size(), 1u);
    EXPECT_EQ(first.out[0].rfind("Error:  ", 0), 0u) << first.out[0];

    DriverRun second = run({"init", "token", "id"});
    EXPECT_EQ(second.tokens(), std::vector<std::string>{expectedToken("pw")});
}

}  // namespace
}  // namespace kovra::test
