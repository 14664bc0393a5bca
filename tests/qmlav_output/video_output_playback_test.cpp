// The video output on a real player: libVLC decodes generated clips into the
// pool and the surfaces get the frames on the GUI thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "QmlAvVideoOutput.h"
#include "QmlAvVideoSource.h"
#include "QmlAvVideoSurface.h"
#include "qmlav_test_support.h"

namespace kovra::test {
namespace {

int brightestLuma(const QmlAvI420Frame& frame) {
    const auto* y = reinterpret_cast<const unsigned char*>(frame.yPlane);
    return *std::max_element(y, y + frame.yPlaneSize);
}

// libVLC proposes the decoder's picture size, which may be padded beyond the
// clip's (160x120 comes as 160x128); the frame follows the pitch rules.
void expectClipFrame(const QmlAvI420Frame& frame, unsigned width, unsigned height) {
    EXPECT_GE(frame.width, width);
    EXPECT_LT(frame.width, width + 32);
    EXPECT_GE(frame.height, height);
    EXPECT_LT(frame.height, height + 32);
    EXPECT_EQ(frame.width % 2, 0);
    EXPECT_EQ(frame.height % 2, 0);
    const auto pitch = [](unsigned n) { return (n + 3) / 4 * 4; };
    EXPECT_EQ(frame.yPlaneSize, pitch(frame.width) * frame.height);
    EXPECT_EQ(frame.uPlaneSize, pitch(frame.width / 2) * (frame.height / 2));
    EXPECT_EQ(frame.vPlaneSize, frame.uPlaneSize);
    EXPECT_EQ(size_t(frame.buffer.size()),
              size_t(frame.yPlaneSize) + frame.uPlaneSize + frame.vPlaneSize);
}

class VideoOutputPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tp.isOpen());
        tp.source->attachSurface(&surface);
    }
    void TearDown() override {
        if (tp.source) tp.source->detachSurface(&surface);
    }

    QmlAvVideoSurface surface;
    TestPlayer tp;
};

TEST_F(VideoOutputPlaybackTest, DecodedFramesReachTheSurfaceOnTheGuiThreadOnly) {
    ASSERT_TRUE(tp.play("clip_long.mp4"));
    ASSERT_TRUE(waitFor([&] {
        const auto frame = surface.currentFrame();
        return frame && brightestLuma(*frame) > 128;
    }));
    const std::shared_ptr<const QmlAvI420Frame> frame = surface.currentFrame();
    expectClipFrame(*frame, 160, 120);

    // While the GUI thread runs no events, libVLC goes on decoding and
    // displaying, and the surface keeps its frame: nothing reaches it from
    // libVLC's threads, and libVLC never waits for this thread.
    const QmlAvI420Frame* shown = frame.get();
    const int64_t start = tp.player->playback().get_time();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    while (tp.player->playback().get_time() < start + 500 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(tp.player->playback().get_time(), start + 500);
    EXPECT_EQ(surface.currentFrame().get(), shown);

    // Once the events run, a newer picture arrives.
    EXPECT_TRUE(waitFor([&] { return surface.currentFrame().get() != shown; }));
}

TEST_F(VideoOutputPlaybackTest, StopEmptiesTheSurfaceAndTheNextPlayStartsAgain) {
    ASSERT_TRUE(tp.play("clip_long.mp4"));
    ASSERT_TRUE(waitFor([&] { return bool(surface.currentFrame()); }));
    std::shared_ptr<const QmlAvI420Frame> last = surface.currentFrame();

    tp.player->stop();
    EXPECT_TRUE(waitFor([&] { return !surface.currentFrame(); }));
    // A frame kept past the end of the video output stays whole.
    expectClipFrame(*last, 160, 120);
    EXPECT_GT(brightestLuma(*last), 128);
    last.reset();

    ASSERT_TRUE(tp.play("clip_1s.mp4"));
    ASSERT_TRUE(waitFor([&] {
        const auto frame = surface.currentFrame();
        return frame && frame->width >= 320;
    }));
    expectClipFrame(*surface.currentFrame(), 320, 240);
}

TEST_F(VideoOutputPlaybackTest, SourceDestroyedWhilePlayingLeavesTheSurfaceItsFrame) {
    ASSERT_TRUE(tp.play("clip_long.mp4"));
    ASSERT_TRUE(waitFor([&] { return bool(surface.currentFrame()); }));
    tp.source.reset();
    QCoreApplication::processEvents();
    const auto frame = surface.currentFrame();
    if (frame) expectClipFrame(*frame, 160, 120);
    EXPECT_NE(tp.state(), libvlc_Playing);
}

TEST(VideoOutputInit, InstallsOnlyOnAnOpenPlayer) {
    auto closed = std::make_shared<vlc::player>();
    QmlAvVideoOutput idle(closed);
    EXPECT_FALSE(idle.init());

    // A source over a player that has no libVLC media player builds, gets
    // no picture and goes away quietly.
    QmlAvVideoSurface surface;
    {
        QmlAvVideoSource source(closed, nullptr);
        source.classBegin();
        source.componentComplete();
        source.attachSurface(&surface);
        closed->play();
        QCoreApplication::processEvents();
        EXPECT_FALSE(surface.currentFrame());
    }

    libvlc_instance_t* instance = QmlAvConfig::instance().acquireInstance();
    ASSERT_NE(instance, nullptr);
    {
        auto open = std::make_shared<vlc::player>();
        ASSERT_TRUE(open->open(instance));
        QmlAvVideoOutput output(open);
        EXPECT_TRUE(output.init());
        EXPECT_TRUE(output.init());
    }
    QmlAvConfig::instance().releaseInstance(instance);
}

}  // namespace
}  // namespace kovra::test
