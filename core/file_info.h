// One entry of a media server's folder listing, the list the core sends to
// the scene, and the strict reader of a listing reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovra {

// JSON keys: "fileId", "filePath", "fileSize" (a decimal number written as a
// JSON string), "isDir", "modTime", "name", "isFileBroken".
struct FileInfoStruct {
    std::string ID;
    std::string FilePath;
    int64_t FileSize = 0;
    bool IsDir = false;
    std::string ModTime;
    std::string FileName;
    std::string MediaInfo;  // not serialised
    bool IsFileBroken = false;

    bool operator==(const FileInfoStruct& other) const;
};

struct FileInfoStructList {
    // Absent until the first entry is appended: the list was never filled.
    std::optional<std::vector<FileInfoStruct>> data;

    void append(FileInfoStruct entry);

    // "null" when never filled, "[]" when filled but empty, otherwise a
    // compact JSON array of the entries in list order; "" when the list
    // cannot be serialised.
    std::string GetJson() const;
};

// Reads a listing reply: one JSON array of entry objects, or the literal null
// (no entries). Keys match exactly or else ignoring ASCII case; unknown keys
// are ignored; a null member leaves its field as it is. A member of the wrong
// JSON type, a "fileSize" that is not a string holding a signed 64-bit decimal
// integer, an element that is not an object, or anything that is not exactly
// one such JSON value fails the whole reply (std::nullopt).
std::optional<std::vector<FileInfoStruct>> readFileEntries(std::string_view body);

}  // namespace kovra
