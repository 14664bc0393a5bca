// A playlist item whose media turns out to hold sub-items (an .m3u) is
// replaced by them when the player moves on.
#include <gtest/gtest.h>

#include "vlc_player.h"
#include "vlc_test_support.h"

namespace kovra::test {
namespace {

using PlaylistExpansionTest = vlc_test;

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(PlaylistExpansionTest, NextReplacesTheEndedItemByItsSubItems) {
    test_player p(instance);
    p.player.set_playback_mode(vlc::mode_normal);
    ASSERT_EQ(p.add("two_clips.m3u"), 0);
    ASSERT_EQ(p.add("clip_long.mp4"), 1);
    const vlc::media after = p.player.item_media(1);
    p.player.set_item_setting(0, "from the list");
    p.player.play();
    // The list itself "plays" by handing its entries to libVLC as sub-items.
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerEndReached));

    p.player.next();
    ASSERT_EQ(p.player.item_count(), 3u);
    EXPECT_TRUE(ends_with(p.player.item_media(0).mrl(), "/clip_1s.mp4"));
    EXPECT_TRUE(ends_with(p.player.item_media(1).mrl(), "/clip_2s.mp4"));
    EXPECT_EQ(p.player.item_setting(0), "from the list");
    EXPECT_EQ(p.player.item_setting(1), "from the list");
    EXPECT_EQ(p.player.index_of(after), 2);  // moved up by the sub-items minus one
    EXPECT_EQ(p.player.current_index(), 0);
    EXPECT_TRUE(p.holds_item(0));
    EXPECT_TRUE(p.events.wait_for(libvlc_MediaPlayerEndReached, 2));

    // The sub-items have no sub-items of their own: next() moves on.
    p.player.next();
    EXPECT_EQ(p.player.item_count(), 3u);
    EXPECT_EQ(p.player.current_index(), 1);
    EXPECT_TRUE(p.holds_item(1));
}

TEST_F(PlaylistExpansionTest, AfterClearNextExpandsTheMediaPlayersMediaAtTheFront) {
    test_player p(instance);
    ASSERT_EQ(p.add("two_clips.m3u"), 0);
    p.player.play();
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerEndReached));
    p.player.clear();
    ASSERT_EQ(p.add("clip_long.mp4"), 0);

    p.player.next();
    ASSERT_EQ(p.player.item_count(), 3u);
    EXPECT_EQ(p.player.current_index(), 0);
    EXPECT_TRUE(ends_with(p.player.item_media(0).mrl(), "/clip_1s.mp4"));
    EXPECT_TRUE(ends_with(p.player.item_media(2).mrl(), "/clip_long.mp4"));
    EXPECT_TRUE(p.holds_item(0));
    EXPECT_EQ(p.player.item_setting(0), "");
}

}  // namespace
}  // namespace kovra::test
