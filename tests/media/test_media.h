// Paths of the media that the "kovra_test_media" fixture generates (list in
// KovraTestMedia.cmake). Link through kovra_use_test_media(target).
#ifndef KOVRA_TEST_MEDIA_H
#define KOVRA_TEST_MEDIA_H

#include <string>

namespace kovra::test {

inline std::string media_dir() { return KOVRA_TEST_MEDIA_DIR; }
inline std::string media_path(const std::string& name) { return media_dir() + "/" + name; }

}  // namespace kovra::test

#endif  // KOVRA_TEST_MEDIA_H
