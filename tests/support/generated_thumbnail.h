// Thumbnails the test media server makes on request: a 320x180 JPEG, as LAN
// media servers send, filled with a colour taken from the file ID, so a test can
// tell which file's picture a tile shows.
#pragma once

#include <cstdint>
#include <string>

namespace kovra::test {

// 0xRRGGBB; far enough from the placeholder's blues and from white to be told
// apart in a grabbed frame.
uint32_t generatedThumbnailColour(const std::string& fileId);
std::string generatedThumbnailJpeg(const std::string& fileId);

}  // namespace kovra::test
