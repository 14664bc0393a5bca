// CPU and peak resident memory of playing the 1080p benchmark clip in the
// program's player screen, beside libVLC decoding the same clip with its
// dummy video output, the least that playing it can cost.
//
// Each run is a fresh process (this program started again with "--run=screen"
// or "--run=libvlc"), so that each peak is its own; the parent reads the
// child's CPU time and peak resident size from wait4. The two kinds run
// alternately, so a load that comes and goes touches both. Counters: the
// ratios screen / libVLC (median, min, max over the pairs) and each side's
// median. The screen run builds the view with the shell's start-up steps,
// loads the program's scene and calls videoPlayer.playUrl with the clip; it
// ends when the screen closes at the end of the media.
//
// Sound goes to a null ALSA device in both (ALSA_CONFIG_PATH).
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
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Startup.h"
#include "test_media.h"

extern char** environ;

namespace {

constexpr int kPairs = 5;
constexpr qint64 kRunLimitMs = 120000;

std::string g_self;

// --- the child runs ---

int runScreen(int argc, char** argv, const std::string& clip) {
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
    const QString url = QUrl::fromLocalFile(QString::fromStdString(clip)).toString();
    QMetaObject::invokeMethod(screen, "playUrl", Q_ARG(QVariant, url));
    // The screen closes itself at the end of the media. The loop sleeps until
    // then: a polling loop would add its own CPU time to the screen's.
    QEventLoop loop;
    QObject::connect(screen, &QQuickItem::visibleChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(kRunLimitMs, &loop, &QEventLoop::quit);
    if (screen->isVisible()) loop.exec();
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

int runLibvlc(const std::string& clip) {
    const char* args[] = {"--vout=dummy", "--no-video-title-show"};
    libvlc_instance_t* instance = libvlc_new(2, args);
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
};

RunResult runChild(const char* kind) {
    const std::string flag = std::string("--run=") + kind;
    char* argv[] = {const_cast<char*>(g_self.c_str()), const_cast<char*>(flag.c_str()), nullptr};
    pid_t pid = 0;
    RunResult result;
    if (posix_spawn(&pid, g_self.c_str(), nullptr, nullptr, argv, environ) != 0) return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return result;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    result.peakMb = double(usage.ru_maxrss) / 1024.0;
    return result;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_ScreenBesideLibvlc(benchmark::State& state) {
    std::vector<double> cpuRatio, rssRatio, screenCpu, vlcCpu, screenRss, vlcRss;
    int pair = 0;
    for (auto _ : state) {
        // Alternate which side goes first.
        const bool screenFirst = pair++ % 2 == 0;
        RunResult screen, vlc;
        if (screenFirst) {
            screen = runChild("screen");
            vlc = runChild("libvlc");
        } else {
            vlc = runChild("libvlc");
            screen = runChild("screen");
        }
        if (!screen.ok || !vlc.ok) {
            state.SkipWithError("a run failed (no display, or the clip did not play to its end)");
            return;
        }
        screenCpu.push_back(screen.cpuSeconds);
        vlcCpu.push_back(vlc.cpuSeconds);
        screenRss.push_back(screen.peakMb);
        vlcRss.push_back(vlc.peakMb);
        cpuRatio.push_back(screen.cpuSeconds / vlc.cpuSeconds);
        rssRatio.push_back(screen.peakMb / vlc.peakMb);
    }
    auto set = [&](const char* name, double value) { state.counters[name] = value; };
    set("cpu_ratio_median", median(cpuRatio));
    set("cpu_ratio_min", *std::min_element(cpuRatio.begin(), cpuRatio.end()));
    set("cpu_ratio_max", *std::max_element(cpuRatio.begin(), cpuRatio.end()));
    set("rss_ratio_median", median(rssRatio));
    set("rss_ratio_min", *std::min_element(rssRatio.begin(), rssRatio.end()));
    set("rss_ratio_max", *std::max_element(rssRatio.begin(), rssRatio.end()));
    set("screen_cpu_s", median(screenCpu));
    set("libvlc_cpu_s", median(vlcCpu));
    set("screen_peak_mb", median(screenRss));
    set("libvlc_peak_mb", median(vlcRss));
}
BENCHMARK(BM_ScreenBesideLibvlc)->Iterations(kPairs)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    g_self = argv[0];
    if (argc >= 2 && std::strncmp(argv[1], "--run=", 6) == 0) {
        const std::string kind = argv[1] + 6;
        const std::string clip = kovra::test::media_path("bench_1080p_10s.mp4");
        if (kind == "screen") return runScreen(argc, argv, clip);
        if (kind == "libvlc") return runLibvlc(clip);
        return 2;
    }
    kovra::test::bench_clip_path();  // makes the clip once
    if (!std::getenv("ALSA_CONFIG_PATH")) setenv("ALSA_CONFIG_PATH", KOVRA_TEST_ALSA_CONFIG, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
