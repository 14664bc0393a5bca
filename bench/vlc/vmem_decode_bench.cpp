// CPU time of playing a generated 1080p, 10-second H.264 clip (audio off)
// through the wrapper's memory callbacks, with libVLC copying each picture
// into our I420 buffers, beside libVLC playing it into its own dummy video
// output. Playback runs in real time, so compare the CPU columns, not the
// wall time; the ratio of the two CPU times is the cost of our path.
//
// The clip is generated with ffmpeg on the first run. Five runs of each; on a
// busy machine add --benchmark_enable_random_interleaving=true so that both
// see the same load, and compare the medians.
#include <benchmark/benchmark.h>
#include <vlc/vlc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "QmlAvConfig.h"
#include "test_media.h"
#include "vlc_player.h"
#include "vlc_vmem_wrapper.h"

namespace {

// Waits for the end of playback (or an error) of one media player.
class end_watch : public vlc::media_player_events_callback {
public:
    void on_player_event(const libvlc_event_t* event) override {
        if (event->type != libvlc_MediaPlayerEndReached &&
            event->type != libvlc_MediaPlayerEncounteredError)
            return;
        std::lock_guard<std::mutex> lock(_mutex);
        _ended = true;
        _changed.notify_all();
    }
    bool wait() {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::minutes(2), [this] { return _ended; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _ended = false;  // guarded by _mutex
};

// Our side of the memory output: a few I420 buffers that libVLC fills.
class i420_buffers : public vlc::basic_vmem_wrapper {
public:
    ~i420_buffers() { close(); }
    unsigned on_format(char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                       unsigned* lines) override {
        std::memcpy(chroma, "I420", 4);
        const unsigned w = (*width + 1) & ~1u, h = (*height + 1) & ~1u;
        pitches[0] = (w + 31) & ~31u;
        pitches[1] = pitches[2] = (w / 2 + 31) & ~31u;
        lines[0] = h;
        lines[1] = lines[2] = h / 2;
        _sizes[0] = pitches[0] * lines[0];
        _sizes[1] = _sizes[2] = pitches[1] * lines[1];
        for (std::vector<unsigned char>& b : _buffers) b.resize(_sizes[0] + 2 * _sizes[1]);
        return kCount;
    }
    void on_cleanup() override {}
    void* on_lock(void** planes) override {
        const unsigned index = _next.fetch_add(1) % kCount;
        unsigned char* data = _buffers[index].data();
        planes[0] = data;
        planes[1] = data + _sizes[0];
        planes[2] = data + _sizes[0] + _sizes[1];
        return nullptr;
    }
    void on_unlock(void*, void* const*) override {}
    void on_display(void*) override { ++frames; }

    std::atomic<long> frames{0};

private:
    static constexpr unsigned kCount = 3;
    std::vector<unsigned char> _buffers[kCount];
    size_t _sizes[3] = {0, 0, 0};
    std::atomic<unsigned> _next{0};
};

const char* const kNoAudio[] = {":no-audio"};

void play_to_end(libvlc_instance_t* instance, i420_buffers* buffers, benchmark::State& state) {
    end_watch end;
    vlc::player player;
    player.open(instance);
    player.add_callback(&end);
    if (buffers) buffers->open(player.basic_player());
    player.add_media(kovra::test::bench_clip_path().c_str(), 1, kNoAudio, 0, nullptr, true);
    player.play();
    if (!end.wait()) state.SkipWithError("playback did not end");
    player.remove_callback(&end);
    if (buffers) buffers->close();
    player.close();
}

void BM_DecodeThroughMemoryCallbacks(benchmark::State& state) {
    kovra::test::bench_clip_path();
    libvlc_instance_t* instance = QmlAvConfig::instance().acquireInstance();
    long frames = 0;
    for (auto _ : state) {
        i420_buffers buffers;
        play_to_end(instance, &buffers, state);
        frames += buffers.frames;
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
    QmlAvConfig::instance().releaseInstance(instance);
}

void BM_DecodeIntoLibvlcDummyOutput(benchmark::State& state) {
    kovra::test::bench_clip_path();
    // The program's arguments, with libVLC's own dummy video output.
    std::vector<QByteArray> arguments;
    for (const QByteArray& a : QmlAvConfig::instance().instanceArguments()) arguments.push_back(a);
    arguments.push_back("--vout=dummy");
    std::vector<const char*> argv;
    for (const QByteArray& a : arguments) argv.push_back(a.constData());
    libvlc_instance_t* instance = libvlc_new(static_cast<int>(argv.size()), argv.data());
    for (auto _ : state) play_to_end(instance, nullptr, state);
    libvlc_release(instance);
}

BENCHMARK(BM_DecodeThroughMemoryCallbacks)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeIntoLibvlcDummyOutput)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
