// The video memory callbacks: frames reach our buffers, and none arrive once
// the callbacks are taken away.
#include <gtest/gtest.h>

#include "vlc_player.h"
#include "vlc_test_support.h"

namespace kovra::test {
namespace {

using VmemWrapperTest = vlc_test;

// A player with a listener but no memory output of its own.
struct bare_player {
    explicit bare_player(libvlc_instance_t* instance) {
        player.open(instance);
        player.add_callback(&events);
    }
    ~bare_player() { player.remove_callback(&events); }
    libvlc_media_player_t* mp() const { return player.basic_player().get_mp(); }
    // Plays long enough that a video output would have started.
    bool play_a_while(const std::string& name) {
        events.clear();
        if (player.item_count() == 0 &&
            player.add_media(media_path(name).c_str(), 0, nullptr, 0, nullptr, true) < 0)
            return false;
        player.play();
        return events.wait_for(libvlc_MediaPlayerPlaying) &&
               events.wait_for(libvlc_MediaPlayerTimeChanged, 5);
    }
    event_recorder events;
    vlc::player player;
};

TEST_F(VmemWrapperTest, DecodedFramesArriveInOurBuffersAndNoneAfterClose) {
    bare_player p(instance);
    frame_sink sink;
    ASSERT_TRUE(sink.open(p.player.basic_player()));
    ASSERT_TRUE(p.play_a_while("clip_long.mp4"));
    ASSERT_TRUE(sink.wait_for_frames(10));
    EXPECT_GE(sink.formats(), 1);
    // libVLC may propose its decoder's aligned size, never less than the clip's.
    EXPECT_GE(sink.width(), 160u);
    EXPECT_GE(sink.height(), 120u);
    EXPECT_GT(sink.last_max_luma(), 100);  // the test pattern, not an empty buffer

    sink.close_sink();
    // close() stopped the media player and waited for its video output.
    EXPECT_EQ(libvlc_media_player_get_state(p.mp()), libvlc_Stopped);
    EXPECT_GE(sink.cleanups(), 1);
    const int displays = sink.displays();
    const int formats = sink.formats();

    // The stubs stay installed: a new playback gets no picture buffers.
    ASSERT_TRUE(p.play_a_while("clip_long.mp4"));
    EXPECT_EQ(sink.calls_after_close(), 0);
    EXPECT_EQ(sink.displays(), displays);
    EXPECT_EQ(sink.formats(), formats);
}

TEST_F(VmemWrapperTest, OpeningTwiceOnTheSameMediaPlayerKeepsTheCallbacks) {
    bare_player p(instance);
    frame_sink sink;
    EXPECT_TRUE(sink.open(p.player.basic_player()));
    EXPECT_TRUE(sink.open(p.player.basic_player()));
    ASSERT_TRUE(p.play_a_while("clip_long.mp4"));
    EXPECT_TRUE(sink.wait_for_frames(5));
}

TEST_F(VmemWrapperTest, OpeningOnAnEmptyHandleRemovesTheCallbacksFromTheOldMediaPlayer) {
    bare_player p(instance);
    frame_sink sink;
    ASSERT_TRUE(sink.open(p.player.basic_player()));
    vlc::media_player empty;
    EXPECT_FALSE(sink.open(empty));
    ASSERT_TRUE(p.play_a_while("clip_long.mp4"));
    EXPECT_EQ(sink.formats(), 0);
    EXPECT_EQ(sink.displays(), 0);
}

TEST_F(VmemWrapperTest, MovingToAnotherMediaPlayerLeavesTheFirstWithoutCallbacks) {
    bare_player first(instance), second(instance);
    frame_sink sink;
    ASSERT_TRUE(sink.open(first.player.basic_player()));
    ASSERT_TRUE(sink.open(second.player.basic_player()));
    ASSERT_TRUE(first.play_a_while("clip_long.mp4"));
    EXPECT_EQ(sink.formats(), 0);
    ASSERT_TRUE(second.play_a_while("clip_long.mp4"));
    EXPECT_TRUE(sink.wait_for_frames(5));
}

TEST(VmemWrapper, ClosingAWrapperThatIsNotOpenDoesNothing) {
    frame_sink sink;
    sink.close();
    sink.close();
    EXPECT_EQ(sink.formats(), 0);
    EXPECT_EQ(sink.cleanups(), 0);
}

TEST(VmemWrapper, FormatCallbackPairedWithTheStubsEmptyPointerGivesNoPictures) {
    void* opaque = nullptr;
    char chroma[5] = "I420";
    unsigned width = 160, height = 120, pitches[3] = {}, lines[3] = {};
    EXPECT_EQ(vlc::basic_vmem_wrapper::video_format_proxy(&opaque, chroma, &width, &height, pitches,
                                                          lines),
              0u);
}

TEST_F(VmemWrapperTest, HeldMediaPlayerOutlivesTheCoreAndGoesWithTheWrapper) {
    // A media player frees its media when it goes; the media's "freed" event
    // shows when that happens.
    bool media_freed = false;
    vlc::player core;
    frame_sink sink;
    ASSERT_TRUE(core.open(instance));
    ASSERT_TRUE(sink.open(core.basic_player()));
    {
        vlc::media clip = vlc::create_media(instance, media_path("clip_1s.mp4").c_str(), 0, nullptr,
                                            0, nullptr, true);
        libvlc_event_attach(
            libvlc_media_event_manager(clip.get_md()), libvlc_MediaFreed,
            [](const libvlc_event_t*, void* flag) { *static_cast<bool*>(flag) = true; },
            &media_freed);
        core.basic_player().set_media(clip);
    }
    core.close();
    EXPECT_FALSE(media_freed);  // the wrapper still holds the media player
    sink.close_sink();
    EXPECT_TRUE(media_freed);
}

}  // namespace
}  // namespace kovra::test
