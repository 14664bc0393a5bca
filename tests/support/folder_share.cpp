/*
 * Walks a local folder depth-first and registers it with a TestMediaServer. Each folder's entries
 * become one JSON listing keyed by its filePath, and each regular file is added for playback under
 * a hex ID of its relative path. shareTree recurses into sub-folders and counts folders and files
 * in the one ShareSummary passed down the recursion. Everything goes into the server as it is
 * found; the folder is not read again.
 */
#include "folder_share.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

namespace kovra::test {
namespace {

namespace fs = std::filesystem;

// Formats the modification time in UTC, e.g. "2024-05-01T12:00:00Z"; a file that cannot be stat'ed
// gives an empty string.
std::string modTimeOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    std::tm utc{};
    gmtime_r(&info.st_mtime, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Lists `folder`, shared as `filePath`, and everything below it.
void shareTree(TestMediaServer& server, const fs::path& folder, const std::string& filePath,
               ShareSummary& summary) {
    // An iterator error ends the loop, so an unreadable folder gets an empty listing instead of an
    // exception; sorting by name makes the order independent of the file system.
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });

    nlohmann::ordered_json listing = nlohmann::ordered_json::array();
    for (const auto& entry : entries) {
        std::error_code statusError;
        // Links are dropped before the type checks, so a link to a folder outside the share is
        // never followed; entries that are neither folders nor regular files are dropped too.
        if (entry.is_symlink(statusError)) continue;
        const bool isDir = entry.is_directory(statusError);
        if (!isDir && !entry.is_regular_file(statusError)) continue;
        const std::string name = entry.path().filename().string();
        const std::string path = filePath + "/" + name;
        // filePath always starts with "/", so substr(1) gives the relative path the ID is built
        // from, e.g. "/Movies/clip.mkv" gives "Movies/clip.mkv".
        const std::string id = fileIdFor(path.substr(1));
        const uintmax_t size = isDir ? 0 : entry.file_size(statusError);
        listing.push_back({{"fileId", id},
                           {"filePath", path},
                           {"fileSize", std::to_string(statusError ? 0 : size)},
                           {"isDir", isDir},
                           {"modTime", modTimeOf(entry.path())},
                           {"name", name},
                           {"isFileBroken", false}});
        if (isDir) {
            ++summary.folders;
            // The child is listed under its own filePath before this folder's listing is stored.
            shareTree(server, entry.path(), path, summary);
        } else {
            ++summary.files;
            server.addPlaybackFile(id, entry.path().string());
        }
    }
    // Keys in the order a media server writes them; file names need not be
    // UTF-8, and such bytes are replaced rather than failing the listing.
    server.setListing(
        filePath, 200,
        listing.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace

// Each byte becomes two lower-case hex digits, high half first, so "Mo" gives "4d6f"; an empty
// path gives an empty ID.
std::string fileIdFor(const std::string& relativePath) {
    static const char digits[] = "0123456789abcdef";
    std::string id;
    for (const unsigned char c : relativePath) {
        id += digits[c >> 4];
        id += digits[c & 15];
    }
    return id;
}

ShareSummary shareFolder(TestMediaServer& server, const std::string& root) {
    ShareSummary summary;
    // The root is listed under filePath "" and its children under "/name".
    shareTree(server, fs::path(root), "", summary);
    return summary;
}

}  // namespace kovra::test
