// A list of server records with its two empty states, its JSON text and its
// stored form in the database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "key_value_store.h"
#include "server_item.h"

namespace kovra {

struct serverItemStructList {
    // None while never filled; an empty sequence once emptied (a removal took
    // the last record, or "[]" was read).
    std::optional<std::vector<ServerItemStruct>> data;

    // "null" when never filled, otherwise the JSON array of the records in
    // list order ("[]" when emptied); "" when the records cannot be written
    // as JSON (a text that is not UTF-8).
    std::string GetJson() const;

    // Position of the first record with exactly this ID, or -1.
    int32_t FindIndexByServerID(const std::string& id) const;

    // Writes GetJson() under `tag` in the bucket "serverItemStructList",
    // creating the bucket when absent; true when committed. A failure is
    // written as an "Error: " line.
    bool saveToDB(KeyValueStore* db, const std::string& tag) const;

    // Reads the list stored under `tag`; false, with the list untouched and
    // nothing written, when the bucket, the key or a readable array is missing.
    bool restoreFromDB(KeyValueStore* db, const std::string& tag);
};

// The type under which the server manager holds its two lists.
using ServerItemStructList = serverItemStructList;

}  // namespace kovra
