// Media handles: reference counting observed through libVLC's "media freed"
// event, making a media with untrusted and trusted options, and the track
// description helpers.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "vlc_media.h"
#include "vlc_test_support.h"
#include "vlc_track_description.h"

namespace kovra::test {
namespace {

// Notes when libVLC frees a media (its last reference went).
class freed_watch {
public:
    // Passes itself as user data, so the watch must stay alive as long as the media can still be
    // freed.
    explicit freed_watch(libvlc_media_t* md) {
        libvlc_event_attach(libvlc_media_event_manager(md), libvlc_MediaFreed, &on_freed, this);
    }
    bool freed() const { return _freed; }

private:
    static void on_freed(const libvlc_event_t*, void* self) {
        static_cast<freed_watch*>(self)->_freed = true;
    }
    bool _freed = false;
};

using MediaTest = vlc_test;

vlc::media make_media(libvlc_instance_t* instance, const std::string& name) {
    return vlc::create_media(instance, media_path(name).c_str(), 0, nullptr, 0, nullptr, true);
}

// A default media holds no handle: every query gives an empty value and set_meta and parse do
// nothing.
TEST(Media, DefaultMediaGivesEmptyValuesAndIgnoresChanges) {
    vlc::media m;
    EXPECT_EQ(m.get_md(), nullptr);
    EXPECT_EQ(m.mrl(), "");
    EXPECT_EQ(m.meta(libvlc_meta_Title), "");
    EXPECT_FALSE(m.is_parsed());
    m.parse();
    m.set_meta(libvlc_meta_Title, "ignored");
    EXPECT_EQ(m.meta(libvlc_meta_Title), "");
}

TEST_F(MediaTest, CopyKeepsMediaAliveUntilLastHandleGoes) {
    // Held in a unique_ptr so the original handle can be destroyed halfway through the test.
    auto original = std::make_unique<vlc::media>(make_media(instance, "clip_1s.mp4"));
    ASSERT_NE(original->get_md(), nullptr);
    freed_watch watch(original->get_md());

    vlc::media copy(*original);
    EXPECT_EQ(copy, *original);
    original.reset();
    EXPECT_FALSE(watch.freed());
    EXPECT_NE(copy.mrl().find("clip_1s.mp4"), std::string::npos);

    vlc::media assigned;
    assigned = copy;
    assigned = assigned;  // self-assignment keeps the reference
    copy.reset();
    EXPECT_FALSE(watch.freed());
    vlc::media moved(std::move(assigned));
    // A moved-from media is left empty, and the move adds no reference: freeing waits for moved
    // alone.
    EXPECT_EQ(assigned.get_md(), nullptr);
    EXPECT_FALSE(watch.freed());
    moved.reset();
    EXPECT_TRUE(watch.freed());
}

TEST_F(MediaTest, AssignmentReleasesThePreviousMedia) {
    vlc::media first = make_media(instance, "clip_1s.mp4");
    vlc::media second = make_media(instance, "clip_2s.mp4");
    freed_watch first_watch(first.get_md());
    freed_watch second_watch(second.get_md());
    // The first media had only this handle, so assigning over it frees it at once.
    first = second;
    EXPECT_TRUE(first_watch.freed());
    EXPECT_EQ(first, second);
    second.reset();
    // first still holds the second media, so dropping second alone does not free it.
    EXPECT_FALSE(second_watch.freed());
    first.reset();
    EXPECT_TRUE(second_watch.freed());
}

TEST_F(MediaTest, ConstructionRetainsOnlyWhenAsked) {
    libvlc_media_t* md = libvlc_media_new_path(instance, media_path("clip_1s.mp4").c_str());
    freed_watch watch(md);
    {
        // With true the handle adds a reference of its own and drops only that one, so md
        // survives.
        vlc::media retained(md, true);  // our own reference stays ours
    }
    EXPECT_FALSE(watch.freed());
    {
        // With false the handle adopts the caller's reference, so its destruction frees md.
        vlc::media taken_over(md, false);  // takes our reference over
    }
    EXPECT_TRUE(watch.freed());
}

TEST_F(MediaTest, ParseReadsMetaAndSetMetaChangesIt) {
    vlc::media m = make_media(instance, "clip_1s.mp4");
    EXPECT_FALSE(m.is_parsed());
    m.parse();
    EXPECT_TRUE(m.is_parsed());
    m.set_meta(libvlc_meta_Title, "Kovra clip");
    EXPECT_EQ(m.meta(libvlc_meta_Title), "Kovra clip");
}

TEST_F(MediaTest, CreateMediaTakesPathsAndLocations) {
    const std::string path = media_path("clip_1s.mp4");
    vlc::media from_path = vlc::create_media(instance, path.c_str(), 0, nullptr, 0, nullptr, true);
    EXPECT_EQ(from_path.mrl(), "file://" + path);
    // Only the MRL is compared, so nothing connects to this address.
    const char* location = "http://127.0.0.1:9/localshare/v1/playback/a?token=t";
    vlc::media from_location = vlc::create_media(instance, location, 0, nullptr, 0, nullptr, false);
    EXPECT_EQ(from_location.mrl(), location);
}

TEST(Media, CreateMediaWithoutInstanceGivesEmptyMedia) {
    const char* options[] = {":no-audio"};
    // Without an instance no media is made, even with options given.
    vlc::media m = vlc::create_media(nullptr, "/tmp/clip.mp4", 1, options, 0, nullptr, true);
    EXPECT_EQ(m.get_md(), nullptr);
}

// Collects libVLC's log lines of one instance.
class log_capture {
public:
    explicit log_capture(libvlc_instance_t* instance) : _instance(instance) {
        // Replaces the instance's log callback for the capture's lifetime; the destructor unsets
        // it.
        libvlc_log_set(instance, &on_log, this);
    }
    ~log_capture() { libvlc_log_unset(_instance); }
    std::vector<std::string> lines_containing(const std::string& text) const {
        std::lock_guard<std::mutex> lock(_mutex);
        std::vector<std::string> out;
        for (const std::string& line : _lines) {
            if (line.find(text) != std::string::npos) out.push_back(line);
        }
        return out;
    }

private:
    // Lines longer than 1023 characters are cut by vsnprintf; the mutex guards _lines because the
    // callback and lines_containing may run on different threads.
    static void on_log(void* self, int, const libvlc_log_t*, const char* format, va_list args) {
        char line[1024];
        std::vsnprintf(line, sizeof line, format, args);
        auto* capture = static_cast<log_capture*>(self);
        std::lock_guard<std::mutex> lock(capture->_mutex);
        capture->_lines.emplace_back(line);
    }

    libvlc_instance_t* _instance;
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;  // guarded by _mutex
};

TEST_F(MediaTest, UntrustedOptionsAreAddedInOrderAndOnlyTrustedOnesPassUnsafeChecks) {
    // libVLC drops options it deems unsafe unless they carry the trusted
    // flag, and says so in its log when the media is opened.
    log_capture log(instance);
    const char* untrusted[] = {":demux=h264", ":avformat-format=mxg"};
    const char* trusted[] = {":h264-fps=25"};
    test_player p(instance);
    vlc::media m = vlc::create_media(instance, media_path("clip_1s.mp4").c_str(), 2, untrusted, 1,
                                     trusted, true);
    ASSERT_GE(p.player.add_item(m), 0);
    p.player.play();
    ASSERT_TRUE(p.events.wait_for(libvlc_MediaPlayerEndReached));

    const std::vector<std::string> ignored = log.lines_containing("unsafe option");
    // Exactly two warnings, one per untrusted option and in the order given; the trusted option
    // produces none.
    ASSERT_EQ(ignored.size(), 2u);
    EXPECT_NE(ignored[0].find("\"demux\""), std::string::npos);
    EXPECT_NE(ignored[1].find("\"avformat-format\""), std::string::npos);
}

// Builds a libVLC track description chain with the given ids.
class description_list {
public:
    // The vector is sized once and never grows, so the p_next pointers into it stay valid.
    explicit description_list(std::vector<int> ids) : _nodes(ids.size()) {
        for (size_t i = 0; i < ids.size(); ++i) {
            _nodes[i].i_id = ids[i];
            _nodes[i].psz_name = nullptr;
            _nodes[i].p_next = i + 1 < ids.size() ? &_nodes[i + 1] : nullptr;
        }
    }
    // An empty id list gives a null head, the same as no chain at all.
    const libvlc_track_description_t* head() const { return _nodes.empty() ? nullptr : &_nodes[0]; }

private:
    std::vector<libvlc_track_description_t> _nodes;
};

TEST(TrackDescription, TranslatesPositionsAndIds) {
    const description_list list({-1, 1, 2});
    struct row {
        int index;
        int id;
    };
    // Positions 0 to 2 give their ids; positions 3 and -1 are out of range and give -1, the same
    // value position 0 holds.
    for (const row& r : {row{0, -1}, row{1, 1}, row{2, 2}, row{3, -1}, row{-1, -1}}) {
        EXPECT_EQ(vlc::track_id_at_index(list.head(), r.index), r.id) << "index " << r.index;
    }
    // Id 5 is absent and gives -1, and id -1 gives -1 too even though position 0 holds that id.
    for (const row& r : {row{2, 2}, row{-1, 5}, row{-1, -1}, row{1, 1}}) {
        EXPECT_EQ(vlc::track_index_of_id(list.head(), r.id), r.index) << "id " << r.id;
    }
    // A null chain gives -1 for both lookups.
    EXPECT_EQ(vlc::track_id_at_index(nullptr, 0), -1);
    EXPECT_EQ(vlc::track_index_of_id(nullptr, 1), -1);
}

}  // namespace
}  // namespace kovra::test
