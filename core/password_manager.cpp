/*
 * Keeps the per-server password map and persists it as one enciphered record. The map is dumped to
 * JSON, enciphered with AES-CFB using the settings' key and IV, and put under a single key of the
 * Password bucket; restoring runs the same steps in reverse. GetPasswordManager builds the one
 * instance, checks the key length and restores the map once before first use. Tokens are derived
 * on demand from the in-memory map, so a newly set password is used by the next request even when
 * saving it fails.
 */
#include "password_manager.h"

#include <nlohmann/json.hpp>

#include "aes_cfb.h"
#include "base64.h"
#include "client.h"
#include "diagnostics.h"
#include "md5.h"
#include "settings.h"

namespace kovra {
namespace {

const char* const passwordBucket = "Password";
const char* const passwordKey = "passwordMap";

}  // namespace

PasswordManager& GetPasswordManager() {
    // The static local is initialised once, on the first call; later calls return the same
    // instance.
    static PasswordManager* manager = [] {
        auto* created = new PasswordManager();  // never freed: lives until the process ends
        const std::string& key = settings::passwordStoreKey();
        // The store key must be exactly 16 bytes; any other length is reported before the map is
        // restored.
        if (key.size() != 16)
            checkError("crypto/aes: invalid key size " + std::to_string(key.size()));
        created->restoreFromDB();
        return created;
    }();
    return *manager;
}

void PasswordManager::SetPasswordForServer(const std::string& serverID,
                                           const std::string& password) {
    // The map is changed before it is saved, so a failed save still leaves the new password in
    // memory.
    passwordMap[serverID] = password;
    saveToDB();
}

std::string PasswordManager::getTokenForServer(const std::string& serverID) const {
    auto entry = passwordMap.find(serverID);
    // An empty password gives the same empty token as a missing one.
    if (entry == passwordMap.end() || entry->second.empty()) return std::string();
    // The MD5 digest is 16 bytes, so the padded Base64url text is always 24 characters and ends in
    // "==".
    return encrypt::base64Encode(encrypt::md5Digest(settings::tokenSalt() + entry->second),
                                 encrypt::Base64Alphabet::UrlSafe);
}

void PasswordManager::saveToDB() {
    // Failures are said, never what was being saved.
    std::string text;
    try {
        // dump throws when a password is not valid UTF-8, which is why the call is wrapped in try.
        text = nlohmann::json(passwordMap).dump();  // members in byte order, no blanks
    } catch (const nlohmann::json::exception&) {
        checkError("save passwords: the map cannot be written as JSON");
        return;
    }
    std::optional<std::string> enciphered =
        encrypt::aesCfbEncrypt(settings::passwordStoreKey(), settings::cipherIV(), text);
    if (!enciphered) {
        checkError("save passwords: cipher refused its key");
        return;
    }
    // The database handle belongs to the client instance and may be null if it has not been
    // opened.
    KeyValueStore* db = GetClientInstance().db;
    if (!db) {
        checkError("save passwords: database not open");
        return;
    }
    std::string error = db->Update([&](StoreTransaction& transaction) -> std::string {
        // Created here too: were it missing, every password would be lost.
        std::string bucketError;
        std::optional<StoreBucket> bucket =
            transaction.CreateBucketIfNotExists(passwordBucket, bucketError);
        if (!bucket) return "create bucket: " + bucketError;
        // Put's "" commits the transaction; its error text rolls the transaction back and is
        // reported below.
        return bucket->Put(passwordKey, *enciphered);
    });
    if (!error.empty()) checkError("save passwords: " + error);
}

// Entries are merged into whatever the map already holds; nothing is cleared first.
void PasswordManager::restoreFromDB() {
    KeyValueStore* db = GetClientInstance().db;
    if (!db) return;
    std::optional<std::string> stored;
    db->View([&](StoreTransaction& transaction) -> std::string {
        std::optional<StoreBucket> bucket = transaction.Bucket(passwordBucket);
        // The error text only ends the read view; `stored` stays empty, and restoring stops below.
        if (!bucket) return "no bucket";
        if (std::optional<std::string_view> value = bucket->Get(passwordKey))
            stored.emplace(value->data(), value->size());
        return std::string();
    });
    if (!stored) return;

    std::optional<std::string> plain =
        encrypt::aesCfbDecrypt(settings::passwordStoreKey(), settings::cipherIV(), *stored);
    if (!plain) return;
    // Another key or IV deciphers to bytes that are no JSON: the map stays empty.
    nlohmann::json map = nlohmann::json::parse(*plain, nullptr, false);
    if (!map.is_object()) return;
    // All members are checked before any is copied, so a map with one non-string value adds
    // nothing at all.
    for (const auto& member : map.items())
        if (!member.value().is_string()) return;
    for (const auto& member : map.items())
        passwordMap[member.key()] = member.value().get<std::string>();
}

}  // namespace kovra
