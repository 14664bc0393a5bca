#include "client.h"

#include <cstdio>
#include <cstdlib>

#include "diagnostics.h"
#include "private_folder.h"

namespace kovra {

Client& GetClientInstance() {
    static Client* instance = new Client();  // never freed: lives until the process ends
    return *instance;
}

std::string initDatabase(KeyValueStore& db) {
    return db.Update([](StoreTransaction& transaction) -> std::string {
        for (const char* bucket : {"Settings", "Password"}) {
            std::string error;
            if (!transaction.CreateBucketIfNotExists(bucket, error)) {
                checkError(error);
                return "create bucket: " + error;
            }
        }
        return std::string();
    });
}

bool Client::OpenDatabase(const std::string& path) {
    std::string error;
    std::unique_ptr<KeyValueStore> opened =
        KeyValueStore::Open(path, 0600, std::chrono::seconds(1), error);
    if (!opened) {
        writeTimedErrorLine(error);
        // _Exit: the shell's objects are alive on main's stack, and running
        // static destructors under them could turn status 1 into a crash.
        std::fflush(stdout);
        std::_Exit(1);
    }
    initDatabase(*opened);
    store = std::move(opened);
    db = store.get();
    return true;
}

void Client::SetTemporaryFolder(const std::string& path) {
    temporaryFolderPath = path;
    std::string error;
    // Refusing a folder that another user planted is worth a line; a folder
    // that could not be made is not, since nothing depends on it.
    if (makePrivateFolders(path, {"thumbnail", "subtitle"}, error) == PrivateFolderResult::Refused)
        checkError(error);
}

}  // namespace kovra
