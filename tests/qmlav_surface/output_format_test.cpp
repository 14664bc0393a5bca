// The chromas the video output takes from libVLC: hardware decoders' pictures
// (which no converter turns into I420 for a memory output) are refused before
// a frame is made, so libVLC falls back to software decoding and the pool
// starts with the frame of the format that is taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>

#include "QmlAvVideoOutput.h"
#include "vlc_player.h"

namespace kovra::test {
namespace {

struct ChromaCase {
    const char* proposed;
    unsigned buffers;  // 0: refused
};

std::ostream& operator<<(std::ostream& os, const ChromaCase& c) { return os << c.proposed; }

class OutputChromaTest : public ::testing::TestWithParam<ChromaCase> {};

TEST_P(OutputChromaTest, RefusesHardwarePicturesWithoutMakingAFrame) {
    const ChromaCase& c = GetParam();
    QmlAvVideoOutput output(std::make_shared<vlc::player>());
    char chroma[5] = {0, 0, 0, 0, 0};
    std::memcpy(chroma, c.proposed, 4);
    unsigned width = 1920, height = 1088;
    unsigned pitches[3] = {0, 0, 0}, lines[3] = {0, 0, 0};
    EXPECT_EQ(output.on_format(chroma, &width, &height, pitches, lines), c.buffers);
    if (c.buffers == 0) {
        // libVLC tries the next decoder; its software pictures are taken.
        std::memcpy(chroma, "I420", 4);
        ASSERT_EQ(output.on_format(chroma, &width, &height, pitches, lines), 3u);
    } else {
        EXPECT_STREQ(chroma, "I420");
    }
    // The first frame of the pool is the taken format's: nothing came before.
    void* planes[3] = {nullptr, nullptr, nullptr};
    void* picture = output.on_lock(planes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(picture), 0u);
    EXPECT_NE(planes[0], nullptr);
    output.on_unlock(picture, planes);
    output.on_cleanup();
}

INSTANTIATE_TEST_SUITE_P(Chromas, OutputChromaTest,
                         ::testing::Values(ChromaCase{"VAOP", 0}, ChromaCase{"VAO0", 0},
                                           ChromaCase{"VDV0", 0}, ChromaCase{"VDV2", 0},
                                           ChromaCase{"VDV4", 0}, ChromaCase{"VDO ", 0},
                                           ChromaCase{"I420", 3}, ChromaCase{"RV32", 3},
                                           ChromaCase{"NV12", 3}, ChromaCase{"J420", 3}));

}  // namespace
}  // namespace kovra::test
