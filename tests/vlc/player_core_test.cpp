// The player core: neutral values while closed, open and close, and which
// libVLC events reach the listeners, and when.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "death_test_text.h"
#include "vlc_player.h"
#include "vlc_test_support.h"

namespace kovra::test {
namespace {

using PlayerCoreTest = vlc_test;

// The media-player events that the core passes on: 256..271 and 273.
const std::set<int> kAttachedTypes = {256, 257, 258, 259, 260, 261, 262, 263, 264,
                                      265, 266, 267, 268, 269, 270, 271, 273};

class audio_journal : public vlc::audio_events_callback {
public:
    void on_audio_event(vlc::audio_event_e event) override { events.push_back(event); }
    std::vector<vlc::audio_event_e> events;
};

// A player that was never opened has no media player behind it, so every getter returns a fixed
// neutral value: 0 for time and length, -1 for track indices and the channel, 1.0 for the rate.
// The two adjust getters return whatever fallback the caller passes.
TEST(PlayerCore, ClosedCoreCallsNothingAndGivesNeutralValues) {
    vlc::player p;
    audio_journal journal;
    p.audio().add_callback(&journal);

    EXPECT_FALSE(p.is_open());
    EXPECT_EQ(p.basic_player().get_state(), libvlc_NothingSpecial);
    EXPECT_EQ(p.basic_player().current_media().get_md(), nullptr);
    EXPECT_FLOAT_EQ(p.playback().get_rate(), 1.0f);
    EXPECT_FLOAT_EQ(p.playback().get_position(), 0.0f);
    EXPECT_EQ(p.playback().get_time(), 0);
    EXPECT_EQ(p.playback().get_length(), 0);
    EXPECT_FLOAT_EQ(p.playback().get_fps(), 0.0f);
    EXPECT_FALSE(p.video().has_vout());
    // The second argument is the fallback, so 1.25 and 7 come back unchanged when there is nothing
    // to ask.
    EXPECT_FLOAT_EQ(p.video().get_adjust_float(libvlc_adjust_Contrast, 1.25f), 1.25f);
    EXPECT_EQ(p.video().get_adjust_int(libvlc_adjust_Enable, 7), 7);
    EXPECT_EQ(p.video().track_count(), 0u);
    EXPECT_EQ(p.video().get_track(), -1);
    EXPECT_FALSE(p.audio().is_muted());
    EXPECT_EQ(p.audio().get_volume(), 0u);
    EXPECT_EQ(p.audio().track_count(), 0u);
    EXPECT_EQ(p.audio().get_track(), -1);
    EXPECT_EQ(p.audio().get_channel(), -1);
    EXPECT_EQ(p.audio().get_delay(), 0);
    EXPECT_EQ(p.subtitles().track_count(), 0);
    EXPECT_EQ(p.subtitles().get_track(), -1);
    EXPECT_EQ(p.subtitles().get_delay(), 0);
    // Without a media player, loading a subtitle file reports failure instead of being queued.
    EXPECT_FALSE(p.subtitles().load_file(media_path("subtitles.srt")));

    // Setters and transport do nothing and notify nobody.
    p.audio().set_volume(50);
    p.audio().set_mute(true);
    p.audio().toggle_mute();
    p.playback().set_rate(2.0f);
    p.playback().set_time(1000);
    p.video().set_track(1);
    p.subtitles().set_delay(100);
    p.pause();
    p.toggle_pause();
    p.stop();
    p.play();
    p.basic_player().set_media(vlc::media());
    // None of the setters above may have reached the listener, because a closed core has nothing
    // to change.
    EXPECT_TRUE(journal.events.empty());
    // add_media returns the new item's index on success and -1 here because the core is closed.
    EXPECT_EQ(p.add_media(media_path("clip_1s.mp4").c_str(), 0, nullptr, 0, nullptr, true), -1);
    p.audio().remove_callback(&journal);
}

// The bare handle is tested on its own: a failed open must leave the current handle as it was, and
// a successful one must replace it.
TEST_F(PlayerCoreTest, MediaPlayerHandleRefusesNullInstanceAndReplacesOnReopen) {
    vlc::media_player handle;
    EXPECT_FALSE(handle.open(nullptr));
    EXPECT_EQ(handle.get_mp(), nullptr);
    ASSERT_TRUE(handle.open(instance));
    // The first handle is kept so that the later failed and successful reopens can be compared
    // with it.
    libvlc_media_player_t* first = handle.get_mp();
    libvlc_media_player_retain(first);  // keeps the address from being reused
    EXPECT_FALSE(handle.open(nullptr));
    EXPECT_EQ(handle.get_mp(), first);
    ASSERT_TRUE(handle.open(instance));
    EXPECT_NE(handle.get_mp(), first);
    // Balances the retain taken above, so the first media player can be freed.
    libvlc_media_player_release(first);
    handle.close();
    EXPECT_EQ(handle.get_mp(), nullptr);
    // After close, the handle gives the same neutral state as one that was never opened.
    EXPECT_EQ(handle.get_state(), libvlc_NothingSpecial);
}

// A failed open on an already open player must not tear down either the media player or the
// instance it was opened with.
TEST_F(PlayerCoreTest, OpenWithNullInstanceKeepsTheOpenPlayerUsable) {
    vlc::player p;
    ASSERT_TRUE(p.open(instance));
    libvlc_media_player_t* mp = p.basic_player().get_mp();
    EXPECT_FALSE(p.open(nullptr));
    EXPECT_TRUE(p.is_open());
    EXPECT_EQ(p.basic_player().get_mp(), mp);
    // The instance was kept, so a media can still be made on it.
    EXPECT_EQ(p.add_media(media_path("clip_1s.mp4").c_str(), 0, nullptr, 0, nullptr, true), 0);
    p.close();
    EXPECT_FALSE(p.is_open());
    // Closing also empties the playlist.
    EXPECT_EQ(p.item_count(), 0u);
}

// The 1 s clip reaches its end quickly, so this test checks the order of the whole lifecycle.
TEST_F(PlayerCoreTest, PlaysAClipFromOpeningThroughPlayingToEndReached) {
    test_player p(instance);
    ASSERT_EQ(p.add("clip_1s.mp4"), 0);
    p.player.play();
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerEndReached));
    EXPECT_EQ(p.state(), libvlc_Ended);
    EXPECT_GT(p.sink.displays(), 0);

    const std::vector<int> types = p.events.types();
    // Returns the position of the first event of that type. When the type is missing it returns
    // types.size(), so a missing Opening makes the first comparison fail.
    auto first = [&](int type) {
        return std::find(types.begin(), types.end(), type) - types.begin();
    };
    EXPECT_LT(first(libvlc_MediaPlayerOpening), first(libvlc_MediaPlayerPlaying));
    EXPECT_LT(first(libvlc_MediaPlayerPlaying), first(libvlc_MediaPlayerEndReached));
    // Every event that reached the recorder must be one of the attached types.
    for (int type : types) EXPECT_EQ(kAttachedTypes.count(type), 1u) << type;
}

// A single session covers play, time updates, pause, resume, stop and a failing item, so that most
// attached types get a chance to arrive.
TEST_F(PlayerCoreTest, PassesOnTheMediaPlayerEventsOfAWholeSession) {
    test_player p(instance);
    ASSERT_EQ(p.add("clip_long.mp4"), 0);
    // Adding a missing file still succeeds; the failure shows up only as an error event when it is
    // played.
    ASSERT_EQ(p.add("missing.mp4"), 1);
    p.player.play();
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerPlaying));
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerTimeChanged));
    p.player.pause();
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerPaused));
    p.player.toggle_pause();
    // The second Playing event is the one caused by the resume.
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerPlaying, 2));
    p.player.stop();
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerStopped));
    // play_index accepts the missing file; its failure arrives later as EncounteredError.
    ASSERT_TRUE(p.player.play_index(1));
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerEncounteredError));

    // A set drops repeats, so each type is checked once.
    std::set<int> seen;
    for (int type : p.events.types()) seen.insert(type);
    for (int type : seen) EXPECT_EQ(kAttachedTypes.count(type), 1u) << type;
    // These are the types this session must produce. The other attached types are only checked for
    // membership above.
    for (int type : {256, 258, 259, 260, 261, 262, 266, 267, 268, 269, 270, 273})
        EXPECT_EQ(seen.count(type), 1u) << "event " << type << " never arrived";
}

// Notes libVLC's snapshot event through a listener of its own.
struct snapshot_watch {
    // Matches libVLC's callback signature; self is the watch passed at attach. It locks because
    // libVLC calls it from its own thread while the test polls.
    static void on_event(const libvlc_event_t*, void* self) {
        auto* watch = static_cast<snapshot_watch*>(self);
        std::lock_guard<std::mutex> lock(watch->mutex);
        watch->taken = true;
    }
    // Reads the flag under the same lock the callback writes it under.
    bool was_taken() {
        std::lock_guard<std::mutex> lock(mutex);
        return taken;
    }
    std::mutex mutex;
    bool taken = false;  // guarded by mutex
};

// Shows that the core does not pass the snapshot event on, even though libVLC does raise it.
TEST_F(PlayerCoreTest, DoesNotPassOnTheSnapshotEvent) {
    test_player p(instance);
    ASSERT_EQ(p.add("clip_long.mp4"), 0);
    p.player.play();
    // Waiting for frames ensures a video output exists before a snapshot is requested.
    ASSERT_TRUE(p.sink.wait_for_frames(5));

    // Attached after the core's listener, so libVLC calls it after the core.
    libvlc_event_manager_t* manager =
        libvlc_media_player_event_manager(p.player.basic_player().get_mp());
    // The watch must stay alive until the detach below, since libVLC holds its address.
    snapshot_watch watch;
    libvlc_event_attach(manager, libvlc_MediaPlayerSnapshotTaken, &snapshot_watch::on_event,
                        &watch);
    // The directory is per process, so parallel runs do not write into each other's snapshot
    // folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kovra-snapshot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "shot.png").string();
    // Width and height of 0 ask libVLC for the snapshot at the video's own size.
    ASSERT_EQ(libvlc_video_take_snapshot(p.player.basic_player().get_mp(), 0, file.c_str(), 0, 0),
              0);
    EXPECT_TRUE(waitUntil([&] { return watch.was_taken(); }));
    // The watch saw the event, so libVLC did raise it; the recorder holding none shows the core
    // filtered it out.
    EXPECT_EQ(p.events.count(libvlc_MediaPlayerSnapshotTaken), 0u);
    libvlc_event_detach(manager, libvlc_MediaPlayerSnapshotTaken, &snapshot_watch::on_event,
                        &watch);
    std::filesystem::remove_all(dir);
}

// The core stays attached to libVLC's events only while it is open and has at least one listener.
TEST_F(PlayerCoreTest, EventsFlowExactlyWhileOpenAndListenedTo) {
    event_recorder events;
    vlc::player p;
    frame_sink sink;
    // Registered while closed: nothing to attach yet; the open attaches.
    p.add_callback(&events);
    ASSERT_TRUE(p.open(instance));
    // The sink needs the open media player, so it is opened after the player.
    sink.open(p.basic_player());
    ASSERT_EQ(p.add_media(media_path("clip_1s.mp4").c_str(), 0, nullptr, 0, nullptr, true), 0);
    p.play();
    ASSERT_TRUE(events.wait_for(libvlc_MediaPlayerEndReached));

    // Without listeners the core is detached: a whole playback reports nothing.
    p.remove_callback(&events);
    // Clearing the recorder leaves only events from the detached playback.
    events.clear();
    p.play();  // the ended item starts again
    // State is polled because no events arrive. Waiting for Playing first stops the earlier Ended
    // state from satisfying the next wait at once.
    ASSERT_TRUE(waitUntil([&] { return p.basic_player().get_state() == libvlc_Playing; }));
    ASSERT_TRUE(waitUntil([&] { return p.basic_player().get_state() == libvlc_Ended; }));
    EXPECT_TRUE(events.types().empty());

    // A new first listener attaches again.
    p.add_callback(&events);
    p.play();
    EXPECT_TRUE(events.wait_for(libvlc_MediaPlayerEndReached));
    p.remove_callback(&events);
    // The sink is closed before the player it renders for.
    sink.close_sink();
    // The listener was removed first; closing with a listener still registered trips the assertion
    // in the death test below.
    p.close();
}

TEST_F(PlayerCoreTest, ReopeningDetachesTheOldMediaPlayer) {
    event_recorder events;
    vlc::player p;
    ASSERT_TRUE(p.open(instance));
    p.add_callback(&events);
    // Something else (here: a memory output) still holds the old media player.
    frame_sink old_sink;
    old_sink.open(p.basic_player());
    // The raw pointer is kept so the old media player can be driven directly after the reopen.
    libvlc_media_player_t* old_mp = p.basic_player().get_mp();

    ASSERT_TRUE(p.open(instance));
    EXPECT_NE(p.basic_player().get_mp(), old_mp);

    // The old media player plays on its own; the listener hears nothing of it.
    vlc::media clip = vlc::create_media(instance, media_path("clip_1s.mp4").c_str(), 0, nullptr, 0,
                                        nullptr, true);
    // Driven only through libVLC calls, since the player now wraps a different media player.
    libvlc_media_player_set_media(old_mp, clip.get_md());
    libvlc_media_player_play(old_mp);
    // The state is polled here because the detached listener will not see this playback.
    ASSERT_TRUE(waitUntil([&] { return libvlc_media_player_get_state(old_mp) == libvlc_Ended; }));
    EXPECT_TRUE(events.types().empty());
    old_sink.close_sink();

    // The new media player is attached.
    frame_sink sink;
    sink.open(p.basic_player());
    // The same clip media is reused as a playlist item on the new media player.
    ASSERT_EQ(p.add_item(clip), 0);
    p.play();
    EXPECT_TRUE(events.wait_for(libvlc_MediaPlayerEndReached));
    p.remove_callback(&events);
}

using PlayerCoreDeathTest = vlc_test;

// The threadsafe style re-runs the test binary for the statement, so the child starts without the
// threads libVLC already has running. The output must name the failed expression and its source
// file.
TEST_F(PlayerCoreDeathTest, ClosingWithAListenerReportsTheAssertion) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            event_recorder events;
            vlc::player p;
            p.open(instance);
            p.add_callback(&events);
            p.close();
        },
        assertion_report("!has_callbacks()", "QmlAv/vlc/vlc_player_core.cpp"));
}

}  // namespace
}  // namespace kovra::test
