// The core's handle of its files: the open database and the temporary folder.
#pragma once

#include <memory>
#include <string>

#include "key_value_store.h"

namespace kovra {

class Client {
public:
    // The open store that every reader and writer of the core uses; null
    // until OpenDatabase. Set once, on the GUI thread, before the discovery
    // threads start.
    KeyValueStore* db = nullptr;
    std::string temporaryFolderPath;

    // Opens (creating it, mode 0600) the store at `path`, waiting at most one
    // second for its lock, and prepares its buckets. Never returns false: a
    // store that cannot be opened ends the process with status 1 after a
    // dated line on standard error.
    bool OpenDatabase(const std::string& path);

    // Remembers `path` and makes it with "thumbnail" and "subtitle" inside,
    // private to this user. Nothing in the core depends on them.
    void SetTemporaryFolder(const std::string& path);

private:
    friend Client& GetClientInstance();
    Client() = default;

    std::unique_ptr<KeyValueStore> store;  // owns *db
};

// The singleton; created on first use, safe from any thread.
Client& GetClientInstance();

// Creates the buckets "Settings" and "Password" when absent, in one
// read-write transaction that is rolled back whole when one of them fails
// (the failure is written by checkError). Returns the transaction's error.
std::string initDatabase(KeyValueStore& db);

}  // namespace kovra
