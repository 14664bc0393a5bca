// Helpers for tests that play real media through the wrapper: a listener that
// records libVLC events, a video memory output that counts and inspects the
// frames, and a player bundle with the right tear-down order. Waiting on
// conditions (waitUntil, patience) comes from tests/common.
#ifndef KOVRA_TESTS_VLC_TEST_SUPPORT_H
#define KOVRA_TESTS_VLC_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <vlc/vlc.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QmlAvConfig.h"
#include "test_media.h"
#include "vlc_callbacks.h"
#include "vlc_player.h"
#include "vlc_vmem_wrapper.h"
#include "wait.h"

namespace kovra::test {

using namespace std::chrono_literals;

struct recorded_event {
    int type = 0;
    int64_t value = 0;  // time or length (ms), list index, or a boolean
};

// Copies each event it is told about; callable from libVLC's threads.
class event_recorder : public vlc::media_player_events_callback {
public:
    void on_player_event(const libvlc_event_t* event) override {
        recorded_event copy;
        copy.type = event->type;
        switch (event->type) {
            case libvlc_MediaPlayerTimeChanged:
                copy.value = event->u.media_player_time_changed.new_time;
                break;
            case libvlc_MediaPlayerLengthChanged:
                copy.value = event->u.media_player_length_changed.new_length;
                break;
            case libvlc_MediaListItemAdded:
                copy.value = event->u.media_list_item_added.index;
                break;
            case libvlc_MediaListWillAddItem:
                copy.value = event->u.media_list_will_add_item.index;
                break;
            case libvlc_MediaListItemDeleted:
                copy.value = event->u.media_list_item_deleted.index;
                break;
            case libvlc_MediaListWillDeleteItem:
                copy.value = event->u.media_list_will_delete_item.index;
                break;
            default:
                break;
        }
        std::lock_guard<std::mutex> lock(_mutex);
        _events.push_back(copy);
        _changed.notify_all();
    }

    // True once `count` events of the type have arrived since the last clear.
    bool wait_for(int type, size_t count = 1, std::chrono::milliseconds timeout = patience) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, timeout, [&] { return count_locked(type) >= count; });
    }
    size_t count(int type) const {
        std::lock_guard<std::mutex> lock(_mutex);
        return count_locked(type);
    }
    std::vector<recorded_event> events() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _events;
    }
    std::vector<int> types() const {
        std::vector<int> out;
        for (const recorded_event& e : events()) out.push_back(e.type);
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(_mutex);
        _events.clear();
    }

private:
    size_t count_locked(int type) const {
        return static_cast<size_t>(
            std::count_if(_events.begin(), _events.end(),
                          [type](const recorded_event& e) { return e.type == type; }));
    }

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<recorded_event> _events;  // guarded by _mutex
};

// An I420 memory output with a few buffers of its own. Counts every callback
// and notes any that arrives after close_sink() has returned.
class frame_sink : public vlc::basic_vmem_wrapper {
public:
    ~frame_sink() { close_sink(); }

    void close_sink() {
        close();
        std::lock_guard<std::mutex> lock(_mutex);
        _closed = true;
    }

    unsigned on_format(char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                       unsigned* lines) override {
        std::lock_guard<std::mutex> lock(_mutex);
        note_call();
        ++_formats;
        std::copy_n("I420", 4, chroma);
        _width = *width;
        _height = *height;
        const unsigned chroma_width = (*width + 1) / 2;
        const unsigned chroma_height = (*height + 1) / 2;
        pitches[0] = *width;
        pitches[1] = pitches[2] = chroma_width;
        lines[0] = *height;
        lines[1] = lines[2] = chroma_height;
        _plane_sizes[0] = pitches[0] * lines[0];
        _plane_sizes[1] = _plane_sizes[2] = chroma_width * chroma_height;
        for (std::vector<uint8_t>& b : _buffers)
            b.assign(_plane_sizes[0] + _plane_sizes[1] + _plane_sizes[2], 0);
        return kBuffers;
    }
    void on_cleanup() override {
        std::lock_guard<std::mutex> lock(_mutex);
        note_call();
        ++_cleanups;
    }
    void* on_lock(void** planes) override {
        std::lock_guard<std::mutex> lock(_mutex);
        note_call();
        const size_t index = _next_buffer;
        _next_buffer = (_next_buffer + 1) % kBuffers;
        uint8_t* data = _buffers[index].data();
        planes[0] = data;
        planes[1] = data + _plane_sizes[0];
        planes[2] = data + _plane_sizes[0] + _plane_sizes[1];
        return reinterpret_cast<void*>(index);
    }
    void on_unlock(void*, void* const*) override {
        std::lock_guard<std::mutex> lock(_mutex);
        note_call();
    }
    void on_display(void* picture) override {
        std::lock_guard<std::mutex> lock(_mutex);
        note_call();
        ++_displays;
        const auto index = reinterpret_cast<size_t>(picture);
        const std::vector<uint8_t>& b = _buffers[index % kBuffers];
        _last_max_luma = b.empty() ? 0 : *std::max_element(b.begin(), b.begin() + _plane_sizes[0]);
        _changed.notify_all();
    }

    bool wait_for_frames(int count, std::chrono::milliseconds timeout = patience) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, timeout, [&] { return _displays >= count; });
    }
    // Waits for a displayed frame whose brightest Y sample reaches `luma`.
    bool wait_for_bright_frame(int luma, std::chrono::milliseconds timeout = patience) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, timeout, [&] { return _last_max_luma >= luma; });
    }
    int displays() const { return read(_displays); }
    int formats() const { return read(_formats); }
    int cleanups() const { return read(_cleanups); }
    int calls_after_close() const { return read(_calls_after_close); }
    unsigned width() const { return read(_width); }
    unsigned height() const { return read(_height); }
    int last_max_luma() const { return read(_last_max_luma); }

private:
    static constexpr unsigned kBuffers = 4;

    template <typename T>
    T read(const T& field) const {
        std::lock_guard<std::mutex> lock(_mutex);
        return field;
    }
    void note_call() {
        if (_closed) ++_calls_after_close;
    }

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    // All guarded by _mutex.
    std::vector<uint8_t> _buffers[kBuffers];
    size_t _plane_sizes[3] = {0, 0, 0};
    size_t _next_buffer = 0;
    unsigned _width = 0, _height = 0;
    int _formats = 0, _cleanups = 0, _displays = 0, _calls_after_close = 0;
    int _last_max_luma = 0;
    bool _closed = false;
};

// The shared libVLC instance from the configuration object, as the players
// get it; released after the test.
class vlc_test : public ::testing::Test {
protected:
    void SetUp() override {
        instance = QmlAvConfig::instance().acquireInstance();
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override { QmlAvConfig::instance().releaseInstance(instance); }

    libvlc_instance_t* instance = nullptr;
};

// A playlist player with a listener and a memory output; members are torn
// down in the order the wrapper requires (listener removed before close).
struct test_player {
    explicit test_player(libvlc_instance_t* instance) {
        player.open(instance);
        player.add_callback(&events);
        sink.open(player.basic_player());
    }
    ~test_player() {
        player.remove_callback(&events);
        sink.close_sink();
    }
    int add(const std::string& name) { return add_path(media_path(name)); }
    int add_path(const std::string& path) {
        return player.add_media(path.c_str(), 0, nullptr, 0, nullptr, true);
    }
    libvlc_state_t state() const { return player.basic_player().get_state(); }
    bool wait_state(libvlc_state_t wanted) {
        return waitUntil([&] { return state() == wanted; });
    }
    // The media player holds the media of playlist item `index`.
    bool holds_item(int index) const {
        return player.basic_player().current_media() == player.item_media(index);
    }

    event_recorder events;
    vlc::player player;
    frame_sink sink;
};

}  // namespace kovra::test

#endif  // KOVRA_TESTS_VLC_TEST_SUPPORT_H
