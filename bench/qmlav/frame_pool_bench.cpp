// The cost of one 1080p frame through the video output's pool: lock a frame,
// copy a decoded picture into its planes as libVLC's decoder would, unlock,
// display, and hand it to an attached surface; beside a plain memcpy of the
// same bytes. The ratio of the two is the pool's overhead.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstring>
#include <memory>
#include <vector>

#include "QmlAvVideoOutput.h"
#include "QmlAvVideoSurface.h"
#include "vlc_player.h"

namespace {

constexpr unsigned kWidth = 1920;
constexpr unsigned kHeight = 1080;

// The planes of a 1080p I420 picture at the output's pitches.
struct Picture {
    unsigned pitches[3] = {0, 0, 0};
    unsigned lines[3] = {0, 0, 0};
    std::vector<char> planes[3];

    size_t bytes() const { return planes[0].size() + planes[1].size() + planes[2].size(); }
};

Picture sourcePicture(QmlAvVideoOutput& output) {
    Picture p;
    char chroma[5] = "I420";
    unsigned width = kWidth, height = kHeight;
    output.on_format(chroma, &width, &height, p.pitches, p.lines);
    for (int i = 0; i < 3; ++i) {
        p.planes[i].resize(size_t(p.pitches[i]) * p.lines[i]);
        for (size_t b = 0; b < p.planes[i].size(); ++b) p.planes[i][b] = static_cast<char>(b * 7);
    }
    return p;
}

void BM_FrameThroughPool1080p(benchmark::State& state) {
    auto player = std::make_shared<vlc::player>();
    QmlAvVideoOutput output(player);
    QmlAvVideoSurface surface;
    output.attachSurface(&surface);
    const Picture source = sourcePicture(output);
    for (auto _ : state) {
        void* planes[3];
        void* picture = output.on_lock(planes);
        for (int i = 0; i < 3; ++i)
            std::memcpy(planes[i], source.planes[i].data(), source.planes[i].size());
        output.on_unlock(picture, planes);
        // On this (the output's) thread the hand-over runs at once.
        output.on_display(picture);
        benchmark::DoNotOptimize(surface.currentFrame());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.bytes()));
    output.on_cleanup();
}
BENCHMARK(BM_FrameThroughPool1080p);

void BM_PlainMemcpy1080p(benchmark::State& state) {
    auto player = std::make_shared<vlc::player>();
    QmlAvVideoOutput output(player);
    const Picture source = sourcePicture(output);
    std::vector<char> destination(source.bytes());
    for (auto _ : state) {
        char* out = destination.data();
        for (int i = 0; i < 3; ++i) {
            std::memcpy(out, source.planes[i].data(), source.planes[i].size());
            out += source.planes[i].size();
        }
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.bytes()));
}
BENCHMARK(BM_PlainMemcpy1080p);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
