// Paths of the media that the "kovra_test_media" fixture generates (list in
// KovraTestMedia.cmake). Link through kovra_use_test_media(target).
#ifndef KOVRA_TEST_MEDIA_H
#define KOVRA_TEST_MEDIA_H

#include <cstdlib>
#include <string>

namespace kovra::test {

inline std::string media_dir() { return KOVRA_TEST_MEDIA_DIR; }
inline std::string media_path(const std::string& name) { return media_dir() + "/" + name; }

// The benchmarks' clip: 10 s of 1920x1080 H.264 at 30 frames a second, no
// audio. It is not part of the tests' fixture (it would slow every test
// run), so the first call makes it.
inline const std::string& bench_clip_path() {
    static const std::string path = [] {
        const std::string command =
            std::string("bash '") + KOVRA_TEST_MEDIA_SCRIPT + "' '" + media_dir() + "' bench";
        if (std::system(command.c_str()) != 0) std::abort();
        return media_path("bench_1080p30_10s.mp4");
    }();
    return path;
}

}  // namespace kovra::test

#endif  // KOVRA_TEST_MEDIA_H
