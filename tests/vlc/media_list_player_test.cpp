// The media-list player: the playlist kept in libVLC's media list, its events,
// and the operations it has no counterpart for.
#include <gtest/gtest.h>

#include "vlc_media_list_player.h"
#include "vlc_test_support.h"

namespace kovra::test {
namespace {

// A media-list player with a listener and a memory output.
struct list_player {
    // The mode is set before open(), and the result of open() is stored rather than asserted,
    // since a constructor cannot use ASSERT; the fixture checks opened.
    explicit list_player(libvlc_instance_t* vlc_instance) : instance(vlc_instance) {
        player.set_playback_mode(vlc::mode_normal);
        opened = player.open(instance);
        player.add_callback(&events);
        sink.open(player.basic_player());
    }
    // Detaches the recorder and closes the sink before the members are destroyed in reverse order:
    // sink, then player, then events.
    ~list_player() {
        player.remove_callback(&events);
        sink.close_sink();
    }
    vlc::media make(const std::string& name) const {
        return vlc::create_media(instance, media_path(name).c_str(), 0, nullptr, 0, nullptr, true);
    }
    // Returns the value of each recorded event of the given type, in arrival order.
    std::vector<int64_t> values_of(int type) const {
        std::vector<int64_t> out;
        for (const recorded_event& e : events.events()) {
            if (e.type == type) out.push_back(e.value);
        }
        return out;
    }

    libvlc_instance_t* instance;
    bool opened = false;
    // Declared before player, so the recorder is destroyed after the player it listens to.
    event_recorder events;
    vlc::media_list_player player;
    frame_sink sink;
};

class MediaListPlayerTest : public vlc_test {
protected:
    void SetUp() override {
        vlc_test::SetUp();
        p = std::make_unique<list_player>(instance);
        // Stops the test at once when the list player failed to open.
        ASSERT_TRUE(p->opened);
    }
    void TearDown() override {
        // Resets p first, so the player is gone before the base fixture's own clean-up runs.
        p.reset();
        vlc_test::TearDown();
    }
    std::unique_ptr<list_player> p;
};

// A player that was never opened answers every query with -1, 0, false or a null media, and its
// actions do nothing; open(nullptr) fails.
TEST(MediaListPlayer, ClosedPlayerGivesNeutralValues) {
    vlc::media_list_player p;
    EXPECT_EQ(p.playback_mode(), vlc::mode_normal);
    p.set_playback_mode(vlc::mode_loop);  // stored only
    EXPECT_EQ(p.playback_mode(), vlc::mode_loop);
    EXPECT_EQ(p.item_count(), 0u);
    EXPECT_EQ(p.add_item(vlc::media()), -1);
    EXPECT_FALSE(p.remove_item(0));
    EXPECT_EQ(p.current_index(), -1);
    EXPECT_FALSE(p.play_index(0));
    EXPECT_EQ(p.item_media(0).get_md(), nullptr);
    EXPECT_EQ(p.index_of(vlc::media()), -1);
    p.play();
    p.next();
    p.prev();
    p.clear();
    EXPECT_FALSE(p.open(nullptr));
}

TEST_F(MediaListPlayerTest, SingleModeIsIgnoredAndOtherModesAreKept) {
    p->player.set_playback_mode(vlc::mode_loop);
    // mode_single is refused, so the loop mode set just before stays.
    p->player.set_playback_mode(vlc::mode_single);
    EXPECT_EQ(p->player.playback_mode(), vlc::mode_loop);
    p->player.set_playback_mode(vlc::mode_normal);
    EXPECT_EQ(p->player.playback_mode(), vlc::mode_normal);
}

TEST_F(MediaListPlayerTest, AddingReportsTheListEventsAndTheFirstIndexOfAMedia) {
    vlc::media a = p->make("clip_1s.mp4");
    vlc::media b = p->make("clip_2s.mp4");
    EXPECT_EQ(p->player.add_item(a), 0);
    EXPECT_EQ(p->player.add_item(b), 1);
    // Adding a second time appends a third item (the count becomes 3) but returns the index of the
    // first occurrence.
    EXPECT_EQ(p->player.add_item(a), 0);  // the first occurrence
    EXPECT_EQ(p->player.item_count(), 3u);
    EXPECT_EQ(p->player.add_item(vlc::media()), -1);
    EXPECT_EQ(p->player.index_of(b), 1);
    EXPECT_EQ(p->player.item_media(1), b);
    EXPECT_EQ(p->player.item_media(3).get_md(), nullptr);

    std::vector<int> list_events;
    for (const recorded_event& e : p->events.events()) {
        // Keeps only event types 512 to 515; each add is expected to yield the pair 513 then 512,
        // three times for three adds.
        if (e.type >= 512 && e.type <= 515) list_events.push_back(e.type);
    }
    EXPECT_EQ(list_events, (std::vector<int>{513, 512, 513, 512, 513, 512}));
    // The repeated media is reported at index 2, where it actually landed.
    EXPECT_EQ(p->values_of(libvlc_MediaListItemAdded), (std::vector<int64_t>{0, 1, 2}));
}

TEST_F(MediaListPlayerTest, ClearRemovesFromTheLastIndexDown) {
    for (const char* name : {"clip_1s.mp4", "clip_2s.mp4", "clip_long.mp4"})
        ASSERT_GE(p->player.add_item(p->make(name)), 0);
    p->player.clear();
    EXPECT_EQ(p->player.item_count(), 0u);
    // Both the before- and after-deletion events report indexes 2, 1, 0, so clear() removes from
    // the end.
    EXPECT_EQ(p->values_of(libvlc_MediaListWillDeleteItem), (std::vector<int64_t>{2, 1, 0}));
    EXPECT_EQ(p->values_of(libvlc_MediaListItemDeleted), (std::vector<int64_t>{2, 1, 0}));
}

// Disabling, per-item settings, moving and setting the current index leave the list unchanged;
// only remove_item has an effect, and it succeeds once per index.
TEST_F(MediaListPlayerTest, OperationsWithoutCounterpartDoNothing) {
    ASSERT_EQ(p->player.add_item(p->make("clip_1s.mp4")), 0);
    ASSERT_EQ(p->player.add_item(p->make("clip_2s.mp4")), 1);
    const vlc::media first = p->player.item_media(0);
    p->player.set_item_disabled(0, true);
    EXPECT_FALSE(p->player.item_disabled(0));
    p->player.set_item_setting(0, "x");
    EXPECT_EQ(p->player.item_setting(0), "");
    p->player.move_item(0, 1);
    EXPECT_EQ(p->player.item_media(0), first);
    p->player.set_current_index(1);
    // Stays -1 because nothing has played yet.
    EXPECT_EQ(p->player.current_index(), -1);
    EXPECT_TRUE(p->player.remove_item(1));
    EXPECT_FALSE(p->player.remove_item(1));
    EXPECT_EQ(p->player.item_count(), 1u);
}

TEST_F(MediaListPlayerTest, PlayIndexStartsPlaybackOnTheFirstCall) {
    vlc::media a = p->make("clip_long.mp4");
    // Two media made from the same file are distinct handles, so the list holds two items.
    vlc::media b = p->make("clip_long.mp4");
    ASSERT_EQ(p->player.add_item(a), 0);
    ASSERT_EQ(p->player.add_item(b), 1);
    EXPECT_EQ(p->player.current_index(), -1);
    // With two items, index 2 is out of range and is refused.
    EXPECT_FALSE(p->player.play_index(2));
    EXPECT_TRUE(p->player.play_index(1));
    ASSERT_TRUE(p->events.wait_for(libvlc_MediaPlayerPlaying));
    EXPECT_TRUE(waitUntil([&] { return p->player.current_index() == 1; }));
    EXPECT_TRUE(p->sink.wait_for_frames(1));
    // prev() from index 1 moves back to index 0.
    p->player.prev();
    EXPECT_TRUE(waitUntil([&] { return p->player.current_index() == 0; }));
}

TEST_F(MediaListPlayerTest, CurrentIndexReleasesTheMediaItAsksFor) {
    vlc::media clip = p->make("clip_long.mp4");
    bool freed = false;
    libvlc_event_attach(
        libvlc_media_event_manager(clip.get_md()), libvlc_MediaFreed,
        [](const libvlc_event_t*, void* flag) { *static_cast<bool*>(flag) = true; }, &freed);
    ASSERT_EQ(p->player.add_item(clip), 0);
    ASSERT_TRUE(p->player.play_index(0));
    ASSERT_TRUE(p->events.wait_for(libvlc_MediaPlayerPlaying));
    // A hundred calls make the check sharp: any single leaked reference per call would keep the
    // media alive below.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p->player.current_index(), 0);

    // Once the list, the player and this test let go, the media is freed; a
    // reference leaked by current_index() would keep it alive.
    clip.reset();
    // Destroying the player releases its list and with it the list's reference to the clip.
    p.reset();
    EXPECT_TRUE(freed);
}

TEST_F(MediaListPlayerTest, LoopModeStartsTheListAgain) {
    p->player.set_playback_mode(vlc::mode_loop);
    ASSERT_EQ(p->player.add_item(p->make("clip_1s.mp4")), 0);
    ASSERT_EQ(p->player.add_item(p->make("clip_1s.mp4")), 1);
    ASSERT_TRUE(p->player.play_index(0));
    EXPECT_TRUE(waitUntil([&] { return p->player.current_index() == 1; }));
    // With two 1 s clips in loop mode, the index moves from 0 to 1 and then wraps back to 0.
    EXPECT_TRUE(waitUntil([&] { return p->player.current_index() == 0; }));
}

TEST_F(MediaListPlayerTest, FullListRefusesMoreItems) {
    vlc::media clip = p->make("clip_1s.mp4");
    // Without listeners libVLC's list sends its events to nobody.
    p->player.remove_callback(&p->events);
    // Each add of the same media returns 0, the index of its first occurrence; the list takes
    // 32767 items and the next add returns -1.
    for (int i = 0; i < 32767; ++i) ASSERT_EQ(p->player.add_item(clip), 0);
    EXPECT_EQ(p->player.item_count(), 32767u);
    EXPECT_EQ(p->player.add_item(clip), -1);
    // Reattaches the recorder so the destructor's remove_callback finds it.
    p->player.add_callback(&p->events);
}

// The listener is added before open(), so it must be passed on to the list that open() creates.
TEST_F(MediaListPlayerTest, ListenerRegisteredBeforeOpenGetsListEventsAndDetachesCleanly) {
    event_recorder early;
    vlc::media_list_player player;
    player.add_callback(&early);
    ASSERT_TRUE(player.open(instance));
    ASSERT_EQ(player.add_item(p->make("clip_1s.mp4")), 0);
    EXPECT_EQ(early.count(libvlc_MediaListItemAdded), 1u);
    // Reopening releases the list; the new list reports to the same listener.
    ASSERT_TRUE(player.open(instance));
    EXPECT_EQ(player.item_count(), 0u);
    ASSERT_EQ(player.add_item(p->make("clip_2s.mp4")), 0);
    EXPECT_EQ(early.count(libvlc_MediaListItemAdded), 2u);
    player.remove_callback(&early);
    // The listener is removed before close(), leaving the player without listeners.
    player.close();
}

}  // namespace
}  // namespace kovra::test
