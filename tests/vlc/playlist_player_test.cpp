// The playlist player's moves through its list: next, prev, play, removal and
// moving in every mode with disabled items, and its limits.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "vlc_player.h"
#include "vlc_test_support.h"

namespace kovra::test {
namespace {

// A player with `n` distinct items, each its own media of the long clip, so
// nothing ends while a test looks.
class PlaylistTest : public vlc_test {
protected:
    // Each test gets a fresh test_player, created only after the base class has set up the
    // instance it is given.
    void SetUp() override {
        vlc_test::SetUp();
        p = std::make_unique<test_player>(instance);
    }
    // The player is destroyed before the base teardown runs, so it never outlives what the base
    // set up.
    void TearDown() override {
        p.reset();
        vlc_test::TearDown();
    }
    // Each add must land at position i. Bit i of the mask sets item i's disabled flag, so kItem2
    // (4) disables only item 2. Each media is recorded so order() can map items back.
    void add_items(int n, unsigned disabled_mask = 0) {
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(p->add("clip_long.mp4"), i);
            p->player.set_item_disabled(i, (disabled_mask >> i) & 1u);
            original.push_back(p->player.item_media(i));
        }
    }
    // Makes `index` current and, when asked, waits until it plays.
    void make_current(int index, bool playing) {
        // -1 stands for no current item, so nothing is made current.
        if (index < 0) return;
        if (playing) {
            ASSERT_TRUE(p->player.play_index(index));
            ASSERT_TRUE(p->wait_state(libvlc_Playing));
        } else {
            // Makes the item current and hands its media to the media player without starting
            // playback.
            p->player.set_current_index(index);
        }
    }
    // The playlist as positions of the items that add_items made.
    std::vector<int> order() const {
        std::vector<int> out;
        for (unsigned i = 0; i < p->player.item_count(); ++i) {
            const vlc::media m = p->player.item_media(i);
            for (size_t k = 0; k < original.size(); ++k) {
                if (original[k] == m) out.push_back(static_cast<int>(k));
            }
        }
        return out;
    }

    // Held by pointer so SetUp and TearDown control when it is built and destroyed.
    std::unique_ptr<test_player> p;
    // Item media in the order add_items created them; order() reports positions in this vector.
    std::vector<vlc::media> original;
};

enum class move_op { next, prev, play };

// One move on four items, checked by which item starts or by nothing changing.
struct step_case {
    const char* name;
    vlc::playback_mode_e mode;
    unsigned disabled_mask;  // bit i: item i disabled
    int current;             // -1: no current item
    move_op op;
    int started;  // the item that starts, -1: nothing starts
};

// Lets gtest print the case by its name instead of as raw bytes.
void PrintTo(const step_case& c, std::ostream* os) { *os << c.name; }

class PlaylistStepTest : public PlaylistTest, public ::testing::WithParamInterface<step_case> {};

TEST_P(PlaylistStepTest, StartsTheExpectedItem) {
    const step_case& c = GetParam();
    add_items(4, c.disabled_mask);
    p->player.set_playback_mode(c.mode);
    make_current(c.current, false);
    // Kept so a case where nothing starts can show the media player was not touched.
    const vlc::media before = p->player.basic_player().current_media();

    switch (c.op) {
        case move_op::next:
            p->player.next();
            break;
        case move_op::prev:
            p->player.prev();
            break;
        case move_op::play:
            p->player.play();
            break;
    }

    if (c.started >= 0) {
        EXPECT_EQ(p->player.current_index(), c.started);
        EXPECT_TRUE(p->holds_item(c.started));
        EXPECT_TRUE(p->events.wait_for(libvlc_MediaPlayerPlaying));
    } else {
        EXPECT_EQ(p->player.current_index(), c.current);
        EXPECT_EQ(p->player.basic_player().current_media(), before);
        EXPECT_EQ(p->state(), libvlc_NothingSpecial);
    }
}

// Bit 2 of a disabled mask, so item 2 is the disabled one.
constexpr unsigned kItem2 = 1u << 2;

// For example, NextSkipsDisabled has current 1, item 2 disabled and 4 items, so next() passes over
// 2 and starts 3. With mask 1 and no current item, next() starts 1, whereas play() still starts
// item 0, because play ignores the disabled flag.
INSTANTIATE_TEST_SUITE_P(
    Moves, PlaylistStepTest,
    ::testing::Values(
        step_case{"NextSkipsDisabled", vlc::mode_normal, kItem2, 1, move_op::next, 3},
        step_case{"NextStopsAtEnd", vlc::mode_normal, kItem2, 3, move_op::next, -1},
        step_case{"NextWrapsInLoop", vlc::mode_loop, kItem2, 3, move_op::next, 0},
        step_case{"SingleModeSearchesAsNormal", vlc::mode_single, kItem2, 3, move_op::next, -1},
        step_case{"PrevStopsAtFront", vlc::mode_normal, kItem2, 0, move_op::prev, -1},
        step_case{"PrevWrapsInLoop", vlc::mode_loop, kItem2, 0, move_op::prev, 3},
        step_case{"PrevSkipsDisabled", vlc::mode_normal, kItem2, 3, move_op::prev, 1},
        step_case{"NextWithoutCurrentStartsFirstEnabled", vlc::mode_normal, 1u, -1, move_op::next,
                  1},
        step_case{"PrevWithoutCurrentFindsNothing", vlc::mode_normal, 0u, -1, move_op::prev, -1},
        step_case{"PrevWithoutCurrentWrapsToLastInLoop", vlc::mode_loop, 0u, -1, move_op::prev, 3},
        step_case{"NextFindsNothingWhenAllDisabled", vlc::mode_loop, 0xfu, 1, move_op::next, -1},
        step_case{"PrevFindsNothingWhenAllDisabled", vlc::mode_loop, 0xfu, 1, move_op::prev, -1},
        step_case{"PlayWithoutCurrentStartsDisabledFirstItem", vlc::mode_normal, 1u, -1,
                  move_op::play, 0},
        step_case{"PlayStartsCurrentEvenWhenDisabled", vlc::mode_normal, kItem2, 2, move_op::play,
                  2}),
    [](const ::testing::TestParamInfo<step_case>& info) { return std::string(info.param.name); });

struct remove_case {
    const char* name;
    vlc::playback_mode_e mode;
    int items;
    unsigned disabled_mask;
    int current;
    // When true, the current item is made to play before the removal, through play_index.
    bool playing;  // the current item plays before the removal
    unsigned remove;
    bool removed;  // remove_item's result
    // The current index after the removal, counted in the shortened list.
    int current_after;
    // An index into original, not a position in the shortened list.
    int started;  // the original item that starts, -1: none
    // The remaining list, as positions in original.
    std::vector<int> order_after;
};

void PrintTo(const remove_case& c, std::ostream* os) { *os << c.name; }

class PlaylistRemoveTest : public PlaylistTest,
                           public ::testing::WithParamInterface<remove_case> {};

TEST_P(PlaylistRemoveTest, AdjustsTheCurrentItem) {
    const remove_case& c = GetParam();
    add_items(c.items, c.disabled_mask);
    p->player.set_playback_mode(c.mode);
    make_current(c.current, c.playing);
    const vlc::media before = p->player.basic_player().current_media();
    // Cleared so the MediaChanged count below covers only the removal.
    p->events.clear();

    EXPECT_EQ(p->player.remove_item(c.remove), c.removed);
    EXPECT_EQ(p->player.current_index(), c.current_after);
    EXPECT_EQ(order(), c.order_after);
    if (c.started >= 0) {
        EXPECT_EQ(p->player.basic_player().current_media(), original[c.started]);
        EXPECT_TRUE(p->events.wait_for(libvlc_MediaPlayerPlaying));
    } else {
        // Nothing started: the media player keeps what it had, playing or not.
        EXPECT_EQ(p->player.basic_player().current_media(), before);
        EXPECT_EQ(p->events.count(libvlc_MediaPlayerMediaChanged), 0u);
    }
}

// For example, in PlayingCurrentSkipsDisabled item 1 plays and item 2 is disabled. Removing 1
// leaves {0,2,3}, so original 3 starts and sits at position 2. In LastCurrentNotPlaying the last
// item is removed while idle, so the current index falls from 3 to 2 and nothing starts.
INSTANTIATE_TEST_SUITE_P(
    Removals, PlaylistRemoveTest,
    ::testing::Values(
        remove_case{"BeforeCurrentLowersIndex",
                    vlc::mode_normal,
                    4,
                    0,
                    2,
                    false,
                    0,
                    true,
                    1,
                    -1,
                    {1, 2, 3}},
        remove_case{
            "AfterCurrentKeepsIndex", vlc::mode_normal, 4, 0, 1, false, 3, true, 1, -1, {0, 1, 2}},
        remove_case{
            "LastCurrentNotPlaying", vlc::mode_normal, 4, 0, 3, false, 3, true, 2, -1, {0, 1, 2}},
        remove_case{"WithoutCurrentKeepsNone",
                    vlc::mode_normal,
                    4,
                    0,
                    -1,
                    false,
                    1,
                    true,
                    -1,
                    -1,
                    {0, 2, 3}},
        remove_case{"OnlyItem", vlc::mode_normal, 1, 0, 0, false, 0, true, -1, -1, {}},
        remove_case{"Outside", vlc::mode_normal, 4, 0, 1, false, 4, false, 1, -1, {0, 1, 2, 3}},
        remove_case{"NegativeIndexIsOutside",
                    vlc::mode_normal,
                    4,
                    0,
                    1,
                    false,
                    static_cast<unsigned>(-1),
                    false,
                    1,
                    -1,
                    {0, 1, 2, 3}},
        remove_case{
            "PlayingCurrentStartsNext", vlc::mode_normal, 4, 0, 1, true, 1, true, 1, 2, {0, 2, 3}},
        remove_case{"PlayingCurrentSkipsDisabled",
                    vlc::mode_normal,
                    4,
                    kItem2,
                    1,
                    true,
                    1,
                    true,
                    2,
                    3,
                    {0, 2, 3}},
        remove_case{"PlayingLastKeepsPlayingInNormalMode",
                    vlc::mode_normal,
                    4,
                    0,
                    3,
                    true,
                    3,
                    true,
                    2,
                    -1,
                    {0, 1, 2}},
        remove_case{
            "PlayingLastWrapsInLoopMode", vlc::mode_loop, 4, 0, 3, true, 3, true, 0, 0, {0, 1, 2}}),
    [](const ::testing::TestParamInfo<remove_case>& info) { return std::string(info.param.name); });

// After the removal, index 1 names original 2, which has not played yet. next() therefore starts
// it in place instead of skipping to original 3.
TEST_F(PlaylistTest, RemovingTheCurrentItemWhileNotPlayingDoesNotMakeNextSkip) {
    add_items(4);
    p->player.set_playback_mode(vlc::mode_normal);
    make_current(1, false);
    ASSERT_TRUE(p->player.remove_item(1));
    EXPECT_EQ(p->player.current_index(), 1);  // names the item that followed
    p->player.next();
    EXPECT_EQ(p->player.current_index(), 1);
    EXPECT_EQ(p->player.basic_player().current_media(), original[2]);
    // From there on next() moves on as usual.
    p->player.next();
    EXPECT_EQ(p->player.current_index(), 2);
    EXPECT_EQ(p->player.basic_player().current_media(), original[3]);
}

// With item 2 removed while idle, prev() goes to original 1 at index 1, not to the item before
// original 3.
TEST_F(PlaylistTest, RemovingTheCurrentItemWhileNotPlayingLetsPrevGoToTheItemBefore) {
    add_items(4);
    p->player.set_playback_mode(vlc::mode_normal);
    make_current(2, false);
    ASSERT_TRUE(p->player.remove_item(2));
    p->player.prev();
    EXPECT_EQ(p->player.current_index(), 1);
    EXPECT_EQ(p->player.basic_player().current_media(), original[1]);
}

// Moves item index by count places (negative means towards the front) on four items, and checks
// that the current index follows the item it named.
struct move_case {
    unsigned index;
    int count;
    int current;
    int current_after;
    std::vector<int> order_after;
};

void PrintTo(const move_case& c, std::ostream* os) {
    *os << "item " << c.index << " by " << c.count << ", current " << c.current;
}

class PlaylistMoveTest : public PlaylistTest, public ::testing::WithParamInterface<move_case> {};

// Moving items only reorders the list; the media player's media must stay the same.
TEST_P(PlaylistMoveTest, MovesTheItemAndFollowsTheCurrentOne) {
    const move_case& c = GetParam();
    add_items(4);
    make_current(c.current, false);
    const vlc::media before = p->player.basic_player().current_media();
    p->player.move_item(c.index, c.count);
    EXPECT_EQ(order(), c.order_after);
    EXPECT_EQ(p->player.current_index(), c.current_after);
    EXPECT_EQ(p->player.basic_player().current_media(), before);  // not touched
}

// For example, {0,2,2,...}: item 0 moves two places, giving {1,2,0,3}, and current original 2 is
// now at 1. {1,3} would land at 4, past the end, so nothing changes; {0,-1} would land before the
// front.
INSTANTIATE_TEST_SUITE_P(
    Moves, PlaylistMoveTest,
    ::testing::Values(move_case{0, 2, 2, 1, {1, 2, 0, 3}}, move_case{0, 2, 0, 2, {1, 2, 0, 3}},
                      move_case{0, 2, 3, 3, {1, 2, 0, 3}}, move_case{0, 2, 1, 0, {1, 2, 0, 3}},
                      move_case{3, -2, 1, 2, {0, 3, 1, 2}}, move_case{3, -2, 3, 1, {0, 3, 1, 2}},
                      move_case{3, -2, 0, 0, {0, 3, 1, 2}}, move_case{2, 1, -1, -1, {0, 1, 3, 2}},
                      // Counts that leave the list, a zero count, an index outside.
                      move_case{1, 3, 1, 1, {0, 1, 2, 3}}, move_case{0, -1, 0, 0, {0, 1, 2, 3}},
                      move_case{2, 0, 2, 2, {0, 1, 2, 3}}, move_case{4, -1, 2, 2, {0, 1, 2, 3}}),
    [](const ::testing::TestParamInfo<move_case>& info) {
        // For example, index 3, count -2, current 1 gives "Item3Back2Current1"; "Back" takes the
        // place of a minus sign, which is not allowed in a gtest name.
        const move_case& c = info.param;
        return "Item" + std::to_string(c.index) + (c.count < 0 ? "Back" : "By") +
               std::to_string(c.count < 0 ? -c.count : c.count) + "Current" +
               (c.current < 0 ? std::string("None") : std::to_string(c.current));
    });

TEST_F(PlaylistTest, ItemAccessorsTreatIndicesOutsideAsNoItem) {
    add_items(2);
    EXPECT_EQ(p->player.item_media(2).get_md(), nullptr);
    EXPECT_EQ(p->player.item_setting(2), "");
    // Casting -1 to unsigned gives UINT_MAX, which is outside the list like any large index.
    EXPECT_EQ(p->player.item_setting(static_cast<unsigned>(-1)), "");
    EXPECT_FALSE(p->player.item_disabled(5));
    // Setters given an index outside the list do nothing, as the reads of items 0 and 1 below
    // show.
    p->player.set_item_disabled(5, true);
    p->player.set_item_setting(5, "x");
    p->player.set_item_setting(1, "subtitle=a.srt");
    EXPECT_EQ(p->player.item_setting(1), "subtitle=a.srt");
    EXPECT_EQ(p->player.item_setting(0), "");
    EXPECT_EQ(p->player.index_of(original[1]), 1);
    EXPECT_EQ(p->player.index_of(vlc::media()), -1);
    vlc::media stranger = vlc::create_media(instance, media_path("clip_long.mp4").c_str(), 0,
                                            nullptr, 0, nullptr, true);
    EXPECT_EQ(p->player.index_of(stranger), -1);  // same file, different media
    // An index outside the list leaves no current item.
    p->player.set_current_index(7);
    EXPECT_EQ(p->player.current_index(), -1);
    // Index 2 is past the two items, so play_index refuses it.
    EXPECT_FALSE(p->player.play_index(2));
    p->player.clear();
    EXPECT_EQ(p->player.item_count(), 0u);
    EXPECT_EQ(p->player.current_index(), -1);
}

TEST_F(PlaylistTest, SetCurrentIndexHandsTheMediaOverWithoutPlaying) {
    add_items(3);
    p->player.set_current_index(2);
    EXPECT_EQ(p->player.current_index(), 2);
    EXPECT_TRUE(p->holds_item(2));
    EXPECT_EQ(p->state(), libvlc_NothingSpecial);
}

// A closed player and an empty media are both refused. A full list refuses any further item.
TEST_F(PlaylistTest, AddItemRefusesWhenClosedEmptyOrFull) {
    vlc::player closed;
    vlc::media clip = vlc::create_media(instance, media_path("clip_1s.mp4").c_str(), 0, nullptr, 0,
                                        nullptr, true);
    EXPECT_EQ(closed.add_item(clip), -1);
    EXPECT_EQ(p->player.add_item(vlc::media()), -1);

    // 32766 adds fill positions 0..32765; one more at 32766 succeeds and the next returns -1, so
    // the list holds at most 32767 items.
    for (int i = 0; i < 32766; ++i) ASSERT_EQ(p->player.add_item(clip), i);
    EXPECT_EQ(p->player.add_item(clip), 32766);
    EXPECT_EQ(p->player.add_item(clip), -1);
    EXPECT_EQ(p->player.item_count(), 32767u);
}

// Playing the paused current item again resumes it: a Playing event arrives but no MediaChanged.
TEST_F(PlaylistTest, PlayIndexOfThePlayingItemOnlyResumes) {
    add_items(2);
    ASSERT_TRUE(p->player.play_index(0));
    ASSERT_TRUE(p->events.wait_for(libvlc_MediaPlayerPlaying));
    p->player.pause();
    ASSERT_TRUE(p->events.wait_for(libvlc_MediaPlayerPaused));
    p->events.clear();
    EXPECT_TRUE(p->player.play_index(0));
    ASSERT_TRUE(p->events.wait_for(libvlc_MediaPlayerPlaying));
    EXPECT_EQ(p->events.count(libvlc_MediaPlayerMediaChanged), 0u);
    EXPECT_EQ(p->player.current_index(), 0);
}

// An item that has ended is handed over again, so MediaChanged arrives before it plays to its end
// once more.
TEST_F(PlaylistTest, PlayIndexOfAnEndedItemStartsItAgainFromTheStart) {
    ASSERT_EQ(p->add("clip_1s.mp4"), 0);
    ASSERT_TRUE(p->player.play_index(0));
    ASSERT_TRUE(p->events.wait_for(libvlc_MediaPlayerEndReached));
    p->events.clear();
    EXPECT_TRUE(p->player.play_index(0));
    EXPECT_TRUE(p->events.wait_for(libvlc_MediaPlayerMediaChanged));
    EXPECT_TRUE(p->events.wait_for(libvlc_MediaPlayerEndReached));
}

// Both positions hold the same media object, so index_of finds the first. The current index stays
// 0 after play_index(1) because that is where the playing media is found.
TEST_F(PlaylistTest, SameMediaTwiceKeepsTheFirstCopyCurrent) {
    vlc::media clip = vlc::create_media(instance, media_path("clip_long.mp4").c_str(), 0, nullptr,
                                        0, nullptr, true);
    ASSERT_EQ(p->player.add_item(clip), 0);
    ASSERT_EQ(p->player.add_item(clip), 1);
    EXPECT_EQ(p->player.index_of(clip), 0);
    ASSERT_TRUE(p->player.play_index(0));
    ASSERT_TRUE(p->wait_state(libvlc_Playing));
    EXPECT_TRUE(p->player.play_index(1));
    EXPECT_EQ(p->player.current_index(), 0);
}

// With no items, play() starts whatever the media player already holds and leaves the current
// index at -1.
TEST_F(PlaylistTest, PlayWithEmptyPlaylistPlaysTheMediaPlayersMedia) {
    vlc::media clip = vlc::create_media(instance, media_path("clip_1s.mp4").c_str(), 0, nullptr, 0,
                                        nullptr, true);
    p->player.basic_player().set_media(clip);
    p->player.play();
    EXPECT_TRUE(p->events.wait_for(libvlc_MediaPlayerEndReached));
    EXPECT_EQ(p->player.current_index(), -1);
}

// Clearing drops only the list; the media player keeps playing original 1, and next() finds
// nothing to start.
TEST_F(PlaylistTest, ClearWhilePlayingLeavesTheMediaPlayerPlaying) {
    add_items(2);
    ASSERT_TRUE(p->player.play_index(1));
    ASSERT_TRUE(p->wait_state(libvlc_Playing));
    p->player.clear();
    EXPECT_EQ(p->player.current_index(), -1);
    EXPECT_EQ(p->player.item_count(), 0u);
    EXPECT_EQ(p->state(), libvlc_Playing);
    EXPECT_EQ(p->player.basic_player().current_media(), original[1]);
    p->player.next();  // nothing to expand, nothing to start
    EXPECT_EQ(p->player.basic_player().current_media(), original[1]);
}

}  // namespace
}  // namespace kovra::test
