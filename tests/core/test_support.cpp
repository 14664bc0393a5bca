/*
 * Implements the helpers of test_support.h with POSIX calls: mkdtemp and mkstemp for private
 * paths, dup and dup2 to swap file descriptor 1, and pread to read the capture back. StdoutCapture
 * flushes stdio's buffer at every swap and every read, because bytes still buffered would
 * otherwise reach the wrong descriptor or be missing from the text. Store files are read through
 * LMDB's read-only API in readEntries, which is the only path to a store: storeTopLevelNames keeps
 * only its keys, and storeBucket turns its failure into nullopt.
 */
#include "test_support.h"

#include <fcntl.h>
#include <lmdb.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kovra::test {

uint16_t useFreeDiscoveryPort() {
    const uint16_t port = freeUdpPort();
    ::setenv("KOVRA_DISCOVERY_PORT", std::to_string(port).c_str(), 1);
    return port;
}

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kovra-core-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the buffer itself, so pattern's own data is passed and
    // pattern, now holding the real name, is stored.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(root, ignored);
}

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    char name[] = "/tmp/kovra-core-stdout-XXXXXX";
    captureFd = mkstemp(name);
    if (captureFd < 0) throw std::runtime_error("mkstemp failed");
    // Unlinking at once leaves the file reachable only through captureFd, so it disappears when
    // that descriptor closes, even if the test dies first.
    unlink(name);
    savedStdout = dup(STDOUT_FILENO);
    dup2(captureFd, STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture() {
    std::fflush(stdout);
    // Descriptor 1 is restored before the replay, so the captured text goes to the real standard
    // output and not back into the file.
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    std::string captured = text();
    std::fwrite(captured.data(), 1, captured.size(), stdout);
    std::fflush(stdout);
    close(captureFd);
}

std::string StdoutCapture::text() const {
    std::fflush(stdout);
    std::string all;
    char chunk[4096];
    for (off_t offset = 0;;) {
        // After dup2, descriptor 1 shares its file offset with captureFd; pread reads from its own
        // offset without moving that shared one, so later output still appends at the end.
        ssize_t got = pread(captureFd, chunk, sizeof chunk, offset);
        if (got <= 0) break;
        all.append(chunk, static_cast<size_t>(got));
        offset += got;
    }
    return all;
}

std::vector<std::string> StdoutCapture::lines() const {
    std::vector<std::string> result;
    std::istringstream stream(text());
    // getline splits on newlines, so a last line without a newline is still returned, and an empty
    // capture gives no lines.
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

std::vector<std::string> StdoutCapture::linesStartingWith(const std::string& prefix) const {
    std::vector<std::string> result;
    for (const std::string& line : lines())
        if (line.compare(0, prefix.size(), prefix) == 0) result.push_back(line);
    return result;
}

bool StdoutCapture::waitForLines(const std::string& prefix, size_t count) const {
    // Each poll rereads and resplits the whole capture, so the wait sees lines written by any
    // thread up to that moment.
    return waitUntil([&] { return linesStartingWith(prefix).size() >= count; });
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

namespace {

// Reads every entry of the database `name` (null: the main one) into `entries`;
// false when the file or the bucket cannot be opened.
bool readEntries(const std::string& path, const char* name,
                 std::map<std::string, std::string>& entries) {
    MDB_env* env = nullptr;
    if (mdb_env_create(&env) != 0) return false;
    // LMDB needs the limit on named databases set before mdb_env_open; otherwise named buckets
    // cannot be opened.
    mdb_env_set_maxdbs(env, 16);
    bool read = false;
    // MDB_NOSUBDIR treats the path as the data file itself, and MDB_NOLOCK uses no lock file, so
    // the file must not be open for writing elsewhere.
    if (mdb_env_open(env, path.c_str(), MDB_NOSUBDIR | MDB_NOLOCK | MDB_RDONLY, 0600) == 0) {
        MDB_txn* txn = nullptr;
        MDB_dbi dbi = 0;
        if (mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn) == 0) {
            // Flags 0 leave out MDB_CREATE, so an absent bucket fails here and read stays false; a
            // null name opens the main database.
            if (mdb_dbi_open(txn, name, 0, &dbi) == 0) {
                MDB_cursor* cursor = nullptr;
                mdb_cursor_open(txn, dbi, &cursor);
                MDB_val key, value;
                while (mdb_cursor_get(cursor, &key, &value, MDB_NEXT) == 0)
                    entries[std::string(static_cast<const char*>(key.mv_data), key.mv_size)] =
                        std::string(static_cast<const char*>(value.mv_data), value.mv_size);
                mdb_cursor_close(cursor);
                read = true;
            }
            // The read-only transaction is ended with abort, since it wrote nothing; the cursor is
            // closed first because it belongs to the transaction.
            mdb_txn_abort(txn);
        }
    }
    mdb_env_close(env);
    return read;
}

}  // namespace

std::set<std::string> storeTopLevelNames(const std::string& path) {
    std::map<std::string, std::string> entries;
    // The result is ignored: a file that cannot be read gives an empty set, just like an empty
    // store.
    readEntries(path, nullptr, entries);
    std::set<std::string> names;
    for (const auto& entry : entries) names.insert(entry.first);
    return names;
}

std::optional<std::map<std::string, std::string>> storeBucket(const std::string& path,
                                                              const std::string& bucket) {
    std::map<std::string, std::string> entries;
    if (!readEntries(path, bucket.c_str(), entries)) return std::nullopt;
    return entries;
}

}  // namespace kovra::test
