// The control groups on a real media player: volume and mute with their
// notifications, delays in milliseconds, track selection by position, and
// the playback values.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "vlc_player.h"
#include "vlc_test_support.h"

namespace kovra::test {
namespace {

using PlayerControlsTest = vlc_test;

class audio_journal : public vlc::audio_events_callback {
public:
    void on_audio_event(vlc::audio_event_e event) override { events.push_back(event); }
    std::vector<vlc::audio_event_e> events;
};

TEST_F(PlayerControlsTest, VolumeAndMuteAreKeptAndNotifiedToEveryListenerInOrder) {
    test_player p(instance);
    audio_journal first, second;
    p.player.audio().add_callback(&first);
    p.player.audio().add_callback(&second);
    ASSERT_EQ(p.add("clip_long.mp4"), 0);
    p.player.play();
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerPlaying));

    // While its output starts, libVLC may report a new value a moment later.
    vlc::audio& audio = p.player.audio();
    audio.set_volume(55);
    EXPECT_TRUE(waitUntil([&] { return audio.get_volume() == 55u; }));
    audio.set_mute(true);
    EXPECT_TRUE(waitUntil([&] { return audio.is_muted(); }));
    audio.toggle_mute();
    EXPECT_TRUE(waitUntil([&] { return !audio.is_muted(); }));
    // Notified whatever libVLC answers: 300 %, and a value libVLC refuses (it
    // reads as negative there), which leaves the volume as it was.
    audio.set_volume(300);
    EXPECT_TRUE(waitUntil([&] { return audio.get_volume() == 300u; }));
    audio.set_volume(UINT_MAX);
    EXPECT_EQ(audio.get_volume(), 300u);

    const std::vector<vlc::audio_event_e> expected = {vlc::volume_changed, vlc::mute_changed,
                                                      vlc::mute_changed, vlc::volume_changed,
                                                      vlc::volume_changed};
    EXPECT_EQ(first.events, expected);
    EXPECT_EQ(second.events, expected);
    p.player.audio().remove_callback(&first);
    p.player.audio().remove_callback(&second);
}

// Writes the mute state from inside a volume notification, as a QML volume
// handler may do.
class muting_listener : public vlc::audio_events_callback {
public:
    explicit muting_listener(vlc::audio* audio) : _audio(audio) {}
    void on_audio_event(vlc::audio_event_e event) override {
        events.push_back(event);
        if (event == vlc::volume_changed) _audio->set_mute(true);
    }
    std::vector<vlc::audio_event_e> events;

private:
    vlc::audio* _audio;
};

TEST_F(PlayerControlsTest, NestedAudioNotificationOnTheSameThreadWorks) {
    test_player p(instance);
    muting_listener muter(&p.player.audio());
    audio_journal other;
    p.player.audio().add_callback(&muter);
    p.player.audio().add_callback(&other);
    p.player.audio().set_volume(40);
    EXPECT_TRUE(p.player.audio().is_muted());
    EXPECT_EQ(muter.events,
              (std::vector<vlc::audio_event_e>{vlc::volume_changed, vlc::mute_changed}));
    EXPECT_EQ(other.events,
              (std::vector<vlc::audio_event_e>{vlc::mute_changed, vlc::volume_changed}));
    p.player.audio().remove_callback(&muter);
    p.player.audio().remove_callback(&other);
}

TEST_F(PlayerControlsTest, DelaysAreMillisecondsHereAndMicrosecondsInLibvlc) {
    test_player p(instance);
    ASSERT_EQ(p.add("tracks.mp4"), 0);
    p.player.play();
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerPlaying));
    p.player.pause();
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerPaused));
    libvlc_media_player_t* mp = p.player.basic_player().get_mp();

    // libVLC's input thread confirms each delay a moment later (and may
    // confirm an older one in between), so each check waits for its value.
    vlc::audio& audio = p.player.audio();
    vlc::subtitles& subs = p.player.subtitles();
    audio.set_delay(1500);
    EXPECT_TRUE(waitUntil([&] { return libvlc_audio_get_delay(mp) == 1500000; }));
    EXPECT_EQ(audio.get_delay(), 1500);
    subs.set_delay(-250);
    EXPECT_TRUE(waitUntil([&] { return libvlc_video_get_spu_delay(mp) == -250000; }));
    EXPECT_EQ(subs.get_delay(), -250);

    // Truncation towards 0; no earlier value of the sequence falls into the
    // millisecond that each row expects.
    struct row {
        int64_t libvlc_us;
        int64_t ms;
    };
    // On a loaded machine the input thread's late confirmation of an older
    // value has been seen to stay: libVLC is given the value again while it
    // holds another, never while it holds this row's.
    const auto reads = [&](const row& r, auto set, auto get, auto wrapperDelay) {
        return waitUntil(
            [&] {
                if (get(mp) != r.libvlc_us) set(mp, r.libvlc_us);
                return wrapperDelay() == r.ms;
            },
            patience, std::chrono::milliseconds(200));
    };
    for (const row& r : {row{-1999, -1}, row{1999, 1}, row{-2000, -2}, row{999, 0}}) {
        ASSERT_EQ(libvlc_audio_set_delay(mp, r.libvlc_us), 0);
        EXPECT_TRUE(reads(r, libvlc_audio_set_delay, libvlc_audio_get_delay, [&] {
            return audio.get_delay();
        })) << r.libvlc_us;
        ASSERT_EQ(libvlc_video_set_spu_delay(mp, r.libvlc_us), 0);
        EXPECT_TRUE(reads(r, libvlc_video_set_spu_delay, libvlc_video_get_spu_delay, [&] {
            return subs.get_delay();
        })) << r.libvlc_us;
    }
}

TEST_F(PlayerControlsTest, SelectsAudioTracksByPositionInLibvlcsList) {
    test_player p(instance);
    ASSERT_EQ(p.add("tracks.mp4"), 0);
    p.player.play();
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerPlaying));
    vlc::audio& audio = p.player.audio();
    // libVLC's list: "Disable" (id -1), then the two tracks.
    ASSERT_TRUE(waitUntil([&] { return audio.track_count() == 3u; }));
    ASSERT_TRUE(waitUntil([&] { return audio.get_track() == 1; }));

    audio.set_track(2);
    EXPECT_TRUE(waitUntil([&] { return audio.get_track() == 2; }));
    audio.set_track(1);
    EXPECT_TRUE(waitUntil([&] { return audio.get_track() == 1; }));
    // Position 0 is "Disable": libVLC reports id -1, which has no position.
    audio.set_track(0);
    EXPECT_TRUE(
        waitUntil([&] { return libvlc_audio_get_track(p.player.basic_player().get_mp()) == -1; }));
    EXPECT_EQ(audio.get_track(), -1);
    audio.set_track(2);
    EXPECT_TRUE(waitUntil([&] { return audio.get_track() == 2; }));
    // Outside the list: id -1 is passed on, which disables audio.
    audio.set_track(7);
    EXPECT_TRUE(waitUntil([&] { return audio.get_track() == -1; }));
}

TEST_F(PlayerControlsTest, SelectsSubtitleTracksAndLoadsASubtitleFile) {
    test_player p(instance);
    ASSERT_EQ(p.add("tracks.mp4"), 0);
    p.player.play();
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerPlaying));
    vlc::subtitles& subs = p.player.subtitles();
    ASSERT_TRUE(waitUntil([&] { return subs.track_count() == 2; }));
    subs.set_track(1);
    EXPECT_TRUE(waitUntil([&] { return subs.get_track() == 1; }));
    subs.set_track(0);
    EXPECT_TRUE(waitUntil([&] { return subs.get_track() == -1; }));

    EXPECT_TRUE(subs.load_file(media_path("subtitles.srt")));
    EXPECT_TRUE(waitUntil([&] { return subs.track_count() == 3; }));

    vlc::video& video = p.player.video();
    EXPECT_EQ(video.track_count(), 2u);
    EXPECT_EQ(video.get_track(), 1);
}

TEST_F(PlayerControlsTest, PlaybackValuesFollowTheMediaPlayer) {
    test_player p(instance);
    ASSERT_EQ(p.add("clip_long.mp4"), 0);
    p.player.play();
    ASSERT_TRUE(p.sink.wait_for_frames(3));
    vlc::playback& playback = p.player.playback();
    EXPECT_TRUE(
        waitUntil([&] { return playback.get_length() > 29000 && playback.get_length() < 31000; }));
    EXPECT_TRUE(p.player.video().has_vout());
    EXPECT_TRUE(
        waitUntil([&] { return playback.get_fps() > 24.0f && playback.get_fps() < 26.0f; }));

    p.player.pause();
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerPaused));
    playback.set_time(20000);
    EXPECT_TRUE(waitUntil([&] { return playback.get_time() >= 19000; }));
    EXPECT_TRUE(waitUntil([&] { return playback.get_position() > 0.6f; }));
    playback.set_rate(2.0f);
    EXPECT_FLOAT_EQ(playback.get_rate(), 2.0f);

    // After stopping there is no input: libVLC's -1 for the time reads 0.
    p.player.stop();
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerStopped));
    EXPECT_EQ(libvlc_media_player_get_time(p.player.basic_player().get_mp()), -1);
    EXPECT_EQ(playback.get_time(), 0);
    EXPECT_EQ(playback.get_length(), 0);
    EXPECT_FLOAT_EQ(playback.get_position(), 0.0f);
}

}  // namespace
}  // namespace kovra::test
