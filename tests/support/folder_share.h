// Shares a local folder through a TestMediaServer the way a LAN media server
// shares its folders: the listing for filePath "" holds the folder's entries,
// each sub-folder is listed under its own filePath ("/Movies", "/Movies/2024"),
// and every file is playable under its file ID. The folder is read once, when
// shareFolder runs; symbolic links are left out so nothing outside it is served.
#pragma once

#include <cstddef>
#include <string>

#include "test_media_server.h"

namespace kovra::test {

struct ShareSummary {
    size_t folders = 0;  // sub-folders listed, the root not counted
    size_t files = 0;
};

ShareSummary shareFolder(TestMediaServer& server, const std::string& root);

// The file ID of a path relative to the shared folder ("Movies/clip.mp4"): the
// lower-case hex of its bytes, which needs no escaping anywhere in a URL.
std::string fileIdFor(const std::string& relativePath);

}  // namespace kovra::test
