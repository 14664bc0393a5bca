/*
 * Turns a serverItemStructList into JSON text, finds records by ID, and stores or restores the
 * list under a tag in the key-value store. saveToDB writes GetJson() inside one update transaction
 * and reports each failure through checkError. restoreFromDB copies the stored text out inside a
 * view transaction, then parses it after the view returns and replaces data only on success.
 */
#include "server_item_list.h"

#include "diagnostics.h"

namespace kovra {
namespace {
const char* const listBucket = "serverItemStructList";
}

std::string serverItemStructList::GetJson() const {
    if (!data) return "null";
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const ServerItemStruct& record : *data) array.push_back(serverItemJson(record));
    try {
        // dump() throws on text that is not valid UTF-8 under its default error handling; the
        // empty result tells saveToDB that this happened.
        return array.dump();
    } catch (const nlohmann::json::exception&) {
        return std::string();
    }
}

int32_t serverItemStructList::FindIndexByServerID(const std::string& id) const {
    if (!data) return -1;
    for (size_t i = 0; i < data->size(); ++i)
        if ((*data)[i].ServerID == id) return static_cast<int32_t>(i);
    return -1;
}

bool serverItemStructList::saveToDB(KeyValueStore* db, const std::string& tag) const {
    // A lost list would only show at the next start, so every failure is said.
    std::string text = GetJson();
    if (text.empty()) {
        checkError("save " + tag + ": the list cannot be written as JSON");
        return false;
    }
    if (!db) {
        checkError("save " + tag + ": database not open");
        return false;
    }
    std::string error = db->Update([&](StoreTransaction& transaction) -> std::string {
        std::string bucketError;
        std::optional<StoreBucket> bucket =
            transaction.CreateBucketIfNotExists(listBucket, bucketError);
        if (!bucket) return "create bucket: " + bucketError;
        return bucket->Put(tag, text);
    });
    if (!error.empty()) {
        checkError("save " + tag + ": " + error);
        return false;
    }
    return true;
}

bool serverItemStructList::restoreFromDB(KeyValueStore* db, const std::string& tag) {
    if (!db) return false;
    std::string stored;
    std::string error = db->View([&](StoreTransaction& transaction) -> std::string {
        std::optional<StoreBucket> bucket = transaction.Bucket(listBucket);
        if (!bucket) return "no bucket";
        std::optional<std::string_view> value = bucket->Get(tag);
        if (!value) return "no key";
        // The value is copied into `stored` so that parsing can run after View returns.
        stored.assign(value->data(), value->size());
        return std::string();
    });
    // Unlike saveToDB, nothing is reported here: a missing bucket or key just returns false with
    // data unchanged.
    if (!error.empty()) return false;
    std::optional<std::vector<ServerItemStruct>> records;
    if (!readServerItemArray(stored, records, error)) return false;
    data = std::move(records);
    return true;
}

}  // namespace kovra
