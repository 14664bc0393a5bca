// Playback of clips that the test media server serves over HTTP on 127.0.0.1.
#include <gtest/gtest.h>

#include "test_media_server.h"
#include "vlc_player.h"
#include "vlc_test_support.h"

namespace kovra::test {
namespace {

// Serves two local clips over HTTP through TestMediaServer; each test makes its own test_player on
// the fixture's instance.
class HttpPlaybackTest : public vlc_test {
protected:
    void SetUp() override {
        vlc_test::SetUp();
        // Only "short" and "long" are registered; UnknownFileEndsInAnError relies on "unknown"
        // never being added.
        server.addPlaybackFile("short", media_path("clip_2s.mp4"));
        server.addPlaybackFile("long", media_path("clip_long.mp4"));
        server.start();
    }
    std::string url(const std::string& id) const {
        // The token query value is left empty.
        return server.baseUrl() + "/localshare/v1/playback/" + id + "?token=";
    }
    int add_url(test_player& p, const std::string& id) const {
        const std::string address = url(id);
        return p.player.add_media(address.c_str(), 0, nullptr, 0, nullptr, false);
    }

    TestMediaServer server;
};

TEST_F(HttpPlaybackTest, PlaysAClipToItsEnd) {
    test_player p(instance);
    ASSERT_EQ(add_url(p, "short"), 0);
    p.player.play();
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerEndReached));
    EXPECT_EQ(p.events.count(libvlc_MediaPlayerEncounteredError), 0u);
    EXPECT_GT(p.sink.displays(), 0);
    // At least one request reaching the server shows the clip came over HTTP.
    EXPECT_GE(server.requestCount(), 1u);
}

TEST_F(HttpPlaybackTest, SeeksInAClip) {
    test_player p(instance);
    ASSERT_EQ(add_url(p, "long"), 0);
    p.player.play();
    ASSERT_TRUE(p.sink.wait_for_frames(3));
    p.player.playback().set_time(25000);
    // Waits for 24000 ms rather than exactly 25000 ms, leaving one second of slack for where the
    // reported time lands after the seek.
    EXPECT_TRUE(waitUntil([&] { return p.player.playback().get_time() >= 24000; }));
    EXPECT_TRUE(p.events.wait_for(libvlc_MediaPlayerEndReached));
}

TEST_F(HttpPlaybackTest, UnknownFileEndsInAnError) {
    test_player p(instance);
    ASSERT_EQ(add_url(p, "unknown"), 0);
    p.player.play();
    EXPECT_TRUE(p.events.wait_for(libvlc_MediaPlayerEncounteredError));
    // No frame may have been displayed before the error.
    EXPECT_EQ(p.sink.displays(), 0);
}

}  // namespace
}  // namespace kovra::test
