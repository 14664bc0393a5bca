/*
 * Wraps LMDB as a single-file store guarded by its own lock. Open checks the file's owner and
 * mode, takes an exclusive flock within a time bound, and only then opens the LMDB environment on
 * that file. Update and View both go through run, which takes the process mutex, begins a
 * transaction, hands a StoreTransaction to the caller's work and commits only when the work
 * returns an empty text. Buckets are LMDB named databases opened inside that transaction, and the
 * bytes they return point into the store's mapping. The destructor takes the same mutex, so it
 * waits for any running transaction to end.
 */
#include "key_value_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace kovra {
namespace {

// Appends the C library's text for the errno value, e.g. "open /x/kovra.db: Permission denied".
std::string systemError(const std::string& what, int code) {
    return what + ": " + std::strerror(code);
}

// Hands the view's bytes to LMDB without copying them; the cast is there only to fit MDB_val's
// non-const pointer field.
MDB_val bytes(std::string_view text) {
    return MDB_val{text.size(), const_cast<char*>(text.data())};
}

// Tries for the exclusive lock until `lockWait` has passed. Polling rather
// than a blocking flock, so the wait is bounded.
bool lockWithin(int fd, std::chrono::milliseconds lockWait, int& failure) {
    // A steady clock, so a change to the wall clock cannot stretch or cut short the wait.
    const auto deadline = std::chrono::steady_clock::now() + lockWait;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        // An interrupted call is retried at once, without checking the deadline.
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            failure = errno;
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // A failure of 0 tells Open that the wait timed out rather than that flock failed.
            // With a lockWait of 50 ms, this makes about five tries, 10 ms apart.
            failure = 0;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

std::optional<std::string_view> StoreBucket::Get(std::string_view key) const {
    MDB_val k = bytes(key), value{};
    // Both "not found" and any other LMDB failure come back as none.
    if (mdb_get(txn, dbi, &k, &value) != MDB_SUCCESS) return std::nullopt;
    return std::string_view(static_cast<const char*>(value.mv_data), value.mv_size);
}

std::string StoreBucket::Put(std::string_view key, std::string_view value) {
    MDB_val k = bytes(key), v = bytes(value);
    // Flags 0 replace an existing value under the same key instead of refusing it.
    int rc = mdb_put(txn, dbi, &k, &v, 0);
    return rc == MDB_SUCCESS ? std::string() : std::string(mdb_strerror(rc));
}

std::optional<StoreBucket> StoreTransaction::Bucket(const std::string& name) {
    MDB_dbi dbi = 0;
    // Without MDB_CREATE an absent name fails, and so does any other error; either one gives none.
    if (mdb_dbi_open(txn, name.c_str(), 0, &dbi) != MDB_SUCCESS) return std::nullopt;
    return StoreBucket(txn, dbi);
}

std::optional<StoreBucket> StoreTransaction::CreateBucketIfNotExists(const std::string& name,
                                                                     std::string& error) {
    // Checked here so that a read-only transaction gets this text before LMDB is asked.
    if (!isWritable) {
        error = "transaction is read-only";
        return std::nullopt;
    }
    MDB_dbi dbi = 0;
    int rc = mdb_dbi_open(txn, name.c_str(), MDB_CREATE, &dbi);
    if (rc != MDB_SUCCESS) {
        error = mdb_strerror(rc);
        return std::nullopt;
    }
    return StoreBucket(txn, dbi);
}

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path, mode_t mode,
                                                   std::chrono::milliseconds lockWait,
                                                   std::string& error, size_t mapSize) {
    // O_CREAT applies `mode` less the umask to a new file; the fchmod below then sets the exact
    // mode.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) {
        error = systemError("open " + path, errno);
        return nullptr;
    }
    // The file holds the stored passwords: it must be ours and for us only,
    // also when it was there before (an older copy, a restored backup).
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = systemError("open " + path, errno);
        ::close(fd);
        return nullptr;
    }
    // The owner is compared with the effective user ID of the process.
    if (info.st_uid != ::geteuid()) {
        error = "open " + path + ": refused: owned by another user";
        ::close(fd);
        return nullptr;
    }
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits. For example, an
    // existing 0644 file opened with mode 0600 is set to 0600 here.
    if ((info.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) {
        error = systemError("chmod " + path, errno);
        ::close(fd);
        return nullptr;
    }
    int failure = 0;
    // The lock is taken before the environment is opened, so two handles never map the same file
    // at once.
    if (!lockWithin(fd, lockWait, failure)) {
        error = failure ? systemError("lock " + path, failure)
                        : "open " + path + ": timeout waiting for the database lock";
        ::close(fd);
        return nullptr;
    }

    MDB_env* env = nullptr;
    int rc = mdb_env_create(&env);
    // LMDB needs the named-database limit and the map size set before mdb_env_open; here at most
    // 16 bucket names are allowed per file.
    if (rc == MDB_SUCCESS) rc = mdb_env_set_maxdbs(env, 16);
    if (rc == MDB_SUCCESS) rc = mdb_env_set_mapsize(env, mapSize);
    // NOLOCK: no second lock file beside kovra.db; the flock and
    // transactionLock take its place.
    if (rc == MDB_SUCCESS) rc = mdb_env_open(env, path.c_str(), MDB_NOSUBDIR | MDB_NOLOCK, mode);
    if (rc != MDB_SUCCESS) {
        error = "open " + path + ": " + mdb_strerror(rc);
        // The environment handle may exist even when a later step failed, so it is closed here
        // too.
        if (env) mdb_env_close(env);
        ::close(fd);  // releases the lock
        return nullptr;
    }
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(env, fd));
}

KeyValueStore::~KeyValueStore() {
    // Holding the mutex makes closing wait until a transaction on another thread has finished.
    std::lock_guard<std::mutex> guard(transactionLock);
    mdb_env_close(env);
    ::close(lockFd);
}

std::string KeyValueStore::Update(const Work& work) { return run(work, true); }

std::string KeyValueStore::View(const Work& work) { return run(work, false); }

std::string KeyValueStore::run(const Work& work, bool writable) {
    std::lock_guard<std::mutex> guard(transactionLock);
    MDB_txn* txn = nullptr;
    // View begins with MDB_RDONLY; Update begins a read-write transaction.
    int rc = mdb_txn_begin(env, nullptr, writable ? 0 : MDB_RDONLY, &txn);
    if (rc != MDB_SUCCESS) return mdb_strerror(rc);

    // Rolled back when `work` fails or throws.
    std::unique_ptr<MDB_txn, decltype(&mdb_txn_abort)> open(txn, mdb_txn_abort);
    StoreTransaction transaction(txn, writable);
    std::string error = work(transaction);
    // Returning here leaves the guard to abort the transaction, so the work's writes are dropped.
    if (!error.empty()) return error;

    // mdb_txn_commit frees the handle whether it succeeds or fails, so the guard gives the handle
    // up first and does not abort it a second time.
    rc = mdb_txn_commit(open.release());
    return rc == MDB_SUCCESS ? std::string() : std::string(mdb_strerror(rc));
}

}  // namespace kovra
