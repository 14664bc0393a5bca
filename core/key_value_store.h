// The core's one-file transactional store: named buckets of byte keys and byte
// values, on LMDB. The file is opened without LMDB's own lock file; instead an
// exclusive flock on the database file keeps every other handle out (another
// process, or a second open in this one), and one process mutex serialises
// every transaction.
#pragma once

#include <lmdb.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kovra {

// A named bucket inside one transaction; valid only while that transaction runs.
class StoreBucket {
public:
    // The value under `key`, or none. The bytes belong to the store and are
    // valid only until the transaction ends: copy what you keep.
    std::optional<std::string_view> Get(std::string_view key) const;

    // Replaces any earlier value; an error text, or "" when written. Only in
    // read-write transactions.
    std::string Put(std::string_view key, std::string_view value);

private:
    friend class StoreTransaction;
    StoreBucket(MDB_txn* txn, MDB_dbi dbi) : txn(txn), dbi(dbi) {}

    MDB_txn* txn;
    MDB_dbi dbi;
};

class StoreTransaction {
public:
    // The bucket of that name, or none when it does not exist.
    std::optional<StoreBucket> Bucket(const std::string& name);

    // The bucket, created first when absent (read-write transactions only);
    // on failure none, and `error` holds the store's error text.
    std::optional<StoreBucket> CreateBucketIfNotExists(const std::string& name, std::string& error);

    bool writable() const { return isWritable; }

private:
    friend class KeyValueStore;
    StoreTransaction(MDB_txn* txn, bool writable) : txn(txn), isWritable(writable) {}

    MDB_txn* txn;
    bool isWritable;
};

class KeyValueStore {
public:
    // A transaction's work: "" to commit, an error text to roll back.
    using Work = std::function<std::string(StoreTransaction&)>;

    static constexpr size_t defaultMapSize = size_t{64} << 20;

    // Opens (creating it with `mode` when absent) the store file at `path`,
    // waiting at most `lockWait` for its lock. An existing file is set to
    // `mode`, and refused when another user owns it. Null on failure, with the
    // store's error text in `error`. `mapSize` bounds the file's growth.
    static std::unique_ptr<KeyValueStore> Open(const std::string& path, mode_t mode,
                                               std::chrono::milliseconds lockWait,
                                               std::string& error, size_t mapSize = defaultMapSize);

    // Closes the store and releases its lock. The core never closes its own
    // store; tests do, to reopen the file.
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Runs `work` in a read-write transaction, committed and written through
    // to the file before this returns when `work` gives "". Returns the
    // transaction's error text, "" when committed.
    std::string Update(const Work& work);

    // Runs `work` with a consistent read-only view; returns its error text.
    std::string View(const Work& work);

private:
    KeyValueStore(MDB_env* env, int lockFd) : env(env), lockFd(lockFd) {}

    std::string run(const Work& work, bool writable);

    MDB_env* env;
    int lockFd;                  // holds the exclusive flock while the store is open
    std::mutex transactionLock;  // every transaction runs under it (no LMDB lock file)
};

}  // namespace kovra
