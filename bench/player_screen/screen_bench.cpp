// CPU and peak resident memory of playing the 1080p benchmark clip in the
// program's player screen, beside libVLC decoding the same clip into its
// dummy video output: once with the program's instance arguments (the
// adjust filter and the marquee and logo sub-sources), the least that the
// program's playing can cost, and once with libVLC's defaults.
//
// Each run is a fresh process (this program started again with "--run=screen",
// "--run=libvlc-program" or "--run=libvlc"), so that each peak is its own; the
// parent reads the child's CPU time (every thread) and peak resident size from
// wait4. The kinds run in turn, each round starting with the next one, so a
// load that comes and goes touches all. Counters: the ratios of the screen to
// each libVLC run (median, min, max over the rounds), each side's median, and
// the frames the screen drew per play. The screen run builds the view with
// the shell's start-up steps, loads the program's scene and calls
// videoPlayer.playUrl with the clip; it ends when the screen closes at the
// end of the media.
//
// Sound goes to a null ALSA device in all (ALSA_CONFIG_PATH).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vlc/vlc.h>

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "QmlAvConfig.h"
#include "QmlAvVideoSurface.h"
#include "Startup.h"
#include "player_bench_watch.h"
#include "test_media.h"

extern char** environ;

namespace {

constexpr int kRounds = 5;
constexpr qint64 kRunLimitMs = 120000;

const char* const kScreen = "screen";
const char* const kLibvlcProgram = "libvlc-program";
const char* const kLibvlc = "libvlc";

std::string g_self;

// --- the child runs ---

// Plays the clip in the program's scene; writes the frames drawn to `report`.
int runScreen(int argc, char** argv, const std::string& clip, const std::string& report) {
    QApplication app(argc, argv);
    kovra::startup::configurePlaybackModule();
    QQuickView view;
    kovra::startup::publishContext(view);
    kovra::startup::loadScene(view);
    if (view.status() != QQuickView::Ready) return 2;
    kovra::startup::showWindow(view);
    auto* screen = qmlContext(view.rootObject())
                       ->contextProperty(QStringLiteral("videoPlayer"))
                       .value<QQuickItem*>();
    if (!screen) return 3;
    auto* surface = screen->findChild<QmlAvVideoSurface*>();
    if (!surface) return 3;
    kovra::bench::DrawWatch watch(&view, surface);
    const QString url = QUrl::fromLocalFile(QString::fromStdString(clip)).toString();
    QMetaObject::invokeMethod(screen, "playUrl", Q_ARG(QVariant, url));
    // The screen closes itself at the end of the media. The loop sleeps until
    // then: a polling loop would add its own CPU time to the screen's.
    QEventLoop loop;
    QObject::connect(screen, &QQuickItem::visibleChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(kRunLimitMs, &loop, &QEventLoop::quit);
    if (screen->isVisible()) loop.exec();
    std::ofstream(report) << watch.framesDrawn() << ' ' << watch.swaps() << '\n';
    return screen->isVisible() ? 4 : 0;
}

struct EndWatch {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

void onEnd(const libvlc_event_t*, void* data) {
    auto* watch = static_cast<EndWatch*>(data);
    std::lock_guard<std::mutex> lock(watch->mutex);
    watch->done = true;
    watch->ended.notify_all();
}

// Decodes the clip into libVLC's dummy output, with the program's instance
// arguments or with none.
int runLibvlc(const std::string& clip, bool programArguments) {
    std::vector<QByteArray> arguments;
    if (programArguments) {
        kovra::startup::configurePlaybackModule();
        for (const QByteArray& a : QmlAvConfig::instance().instanceArguments())
            arguments.push_back(a);
    } else {
        arguments.push_back("--no-video-title-show");
    }
    // I420, as the program's output asks: the adjust filter takes no other.
    arguments.push_back("--vout=dummy");
    arguments.push_back("--dummy-chroma=I420");
    std::vector<const char*> argv;
    for (const QByteArray& a : arguments) argv.push_back(a.constData());
    libvlc_instance_t* instance = libvlc_new(static_cast<int>(argv.size()), argv.data());
    if (!instance) return 2;
    libvlc_media_t* media = libvlc_media_new_path(instance, clip.c_str());
    libvlc_media_player_t* player = libvlc_media_player_new_from_media(media);
    libvlc_media_release(media);
    EndWatch watch;
    libvlc_event_manager_t* events = libvlc_media_player_event_manager(player);
    libvlc_event_attach(events, libvlc_MediaPlayerEndReached, onEnd, &watch);
    libvlc_event_attach(events, libvlc_MediaPlayerEncounteredError, onEnd, &watch);
    libvlc_media_player_play(player);
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(watch.mutex);
        ended = watch.ended.wait_for(lock, std::chrono::milliseconds(kRunLimitMs),
                                     [&] { return watch.done; });
    }
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_release(instance);
    return ended ? 0 : 4;
}

// --- the parent ---

struct RunResult {
    bool ok = false;
    double cpuSeconds = 0;
    double peakMb = 0;
    long framesDrawn = 0;
};

RunResult runChild(const std::string& kind) {
    const std::string report = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                               "/kovra-screen-bench-" + std::to_string(getpid());
    const std::string runFlag = "--run=" + kind;
    const std::string reportFlag = "--report=" + report;
    char* argv[] = {const_cast<char*>(g_self.c_str()), const_cast<char*>(runFlag.c_str()),
                    const_cast<char*>(reportFlag.c_str()), nullptr};
    pid_t pid = 0;
    RunResult result;
    std::remove(report.c_str());
    if (posix_spawn(&pid, g_self.c_str(), nullptr, nullptr, argv, environ) != 0) return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return result;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    result.peakMb = double(usage.ru_maxrss) / 1024.0;
    std::ifstream(report) >> result.framesDrawn;
    std::remove(report.c_str());
    return result;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_ScreenBesideLibvlc(benchmark::State& state) {
    const std::vector<std::string> kinds = {kScreen, kLibvlcProgram, kLibvlc};
    std::map<std::string, std::vector<double>> cpu, peak;
    std::vector<double> frames;
    int round = 0;
    for (auto _ : state) {
        // Each round starts with the next kind.
        std::map<std::string, RunResult> runs;
        for (size_t i = 0; i < kinds.size(); ++i) {
            const std::string& kind = kinds[(i + size_t(round)) % kinds.size()];
            runs[kind] = runChild(kind);
            if (!runs[kind].ok) {
                state.SkipWithError(
                    ("the " + kind +
                     " run failed (no display, or the clip did not play to its end)")
                        .c_str());
                return;
            }
            cpu[kind].push_back(runs[kind].cpuSeconds);
            peak[kind].push_back(runs[kind].peakMb);
        }
        frames.push_back(double(runs[kScreen].framesDrawn));
        ++round;
    }
    auto set = [&](const std::string& name, double value) { state.counters[name] = value; };
    auto setRatios = [&](const std::string& name,
                         const std::map<std::string, std::vector<double>>& of,
                         const std::string& base) {
        std::vector<double> ratios;
        for (size_t i = 0; i < of.at(kScreen).size(); ++i)
            ratios.push_back(of.at(kScreen)[i] / of.at(base)[i]);
        set(name + "_median", median(ratios));
        set(name + "_min", *std::min_element(ratios.begin(), ratios.end()));
        set(name + "_max", *std::max_element(ratios.begin(), ratios.end()));
    };
    setRatios("cpu_ratio_program_args", cpu, kLibvlcProgram);
    setRatios("cpu_ratio_defaults", cpu, kLibvlc);
    setRatios("peak_ratio_program_args", peak, kLibvlcProgram);
    for (const std::string& kind : kinds) {
        set(kind + "_cpu_s", median(cpu[kind]));
        set(kind + "_peak_mb", median(peak[kind]));
    }
    set("screen_frames_drawn", median(frames));
}
BENCHMARK(BM_ScreenBesideLibvlc)->Iterations(kRounds)->Unit(benchmark::kSecond)->UseRealTime();

std::string flagValue(int argc, char** argv, const char* flag) {
    const size_t length = std::strlen(flag);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, length) == 0) return argv[i] + length;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    g_self = argv[0];
    const std::string kind = flagValue(argc, argv, "--run=");
    if (!kind.empty()) {
        const std::string clip = kovra::test::bench_clip_path();
        if (kind == kScreen) return runScreen(argc, argv, clip, flagValue(argc, argv, "--report="));
        if (kind == kLibvlcProgram) return runLibvlc(clip, true);
        if (kind == kLibvlc) return runLibvlc(clip, false);
        return 2;
    }
    kovra::test::bench_clip_path();  // makes the clip once
    if (!std::getenv("ALSA_CONFIG_PATH")) setenv("ALSA_CONFIG_PATH", KOVRA_TEST_ALSA_CONFIG, 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
