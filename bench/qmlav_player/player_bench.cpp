// The player types end to end, in a real window drawn with OpenGL:
//
// 1. Playing the 1080p30, 10-second clip (no audio) through AvPlayer into
//    an AvVideoSurface, beside libVLC with the program's arguments playing
//    it into its own dummy video output. Playback runs in real time, so
//    compare the CPU columns (every thread of the process); their ratio is
//    the cost of our path, upload and drawing included (with Mesa's
//    llvmpipe the drawing is done by the processor). The player case counts
//    the frames drawn and the swaps; both report the peak resident memory of
//    the process, so run each case in its own process to compare peaks.
// 2. Resident memory after the first and after the last of many players
//    made, played to some frames on the screen and destroyed in one process.
// 3. Time from writing mrl (the clip over HTTP from the test media server
//    on 127.0.0.1) to the first frame drawn in the window, beside libVLC's
//    own time from play to its first frame callback on the same address.
//
// Needs an X display ($DISPLAY); the render loop is Qt's choice unless
// QSG_RENDER_LOOP names one. Repetitions come from the command line
// (--benchmark_repetitions=N, default one play); compare medians, and on a
// busy machine add --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>
#include <vlc/vlc.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "QmlAvConfig.h"
#include "QmlAvModule.h"
#include "QmlAvPlayerProxy.h"
#include "QmlAvVideoSurface.h"
#include "playback_test_support.h"
#include "player_bench_watch.h"
#include "test_media.h"
#include "test_media_server.h"

namespace {

constexpr int kTimeoutMs = 120000;
// Frames of the clip (10 s at 30 frames a second).
constexpr long kClipFrames = 300;

const std::string& clipPath() { return kovra::test::bench_clip_path(); }

kovra::test::TestMediaServer& server() {
    static kovra::test::TestMediaServer* s = [] {
        auto* created = new kovra::test::TestMediaServer;
        created->addPlaybackFile("bench", clipPath());
        created->start();
        return created;
    }();
    return *s;
}

std::string clipAddress() { return server().baseUrl() + "/localshare/v1/playback/bench?token="; }

// A window of 960 x 540, kept over the plays as the program keeps its own.
class BenchWindow {
public:
    BenchWindow() {
        m_window.setColor(Qt::magenta);
        m_window.resize(960, 540);
        m_window.show();
        QElapsedTimer deadline;
        deadline.start();
        while (!m_window.isExposed() && deadline.elapsed() < kTimeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QQuickWindow& window() { return m_window; }
    QQmlEngine& engine() { return m_engine; }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
};

BenchWindow& benchWindow() {
    static BenchWindow* window = new BenchWindow;
    return *window;
}

// A player and a surface filling the window, as the player screen has them;
// destroyed with this object.
class PlayerScene {
public:
    PlayerScene() {
        BenchWindow& w = benchWindow();
        QQmlComponent component(&w.engine());
        component.setData(
            "import QtQuick 2.0; import QmlAv 0.1; Item { property alias player: p; "
            "property alias surface: s; AvPlayer { id: p } "
            "AvVideoSurface { id: s; anchors.fill: parent; source: p } }",
            QUrl());
        m_scene.reset(qobject_cast<QQuickItem*>(component.create()));
        m_scene->setParentItem(w.window().contentItem());
        m_scene->setSize(QSizeF(960, 540));
        player = qvariant_cast<QmlAvPlayerProxy*>(m_scene->property("player"));
        surface = qvariant_cast<QmlAvVideoSurface*>(m_scene->property("surface"));
    }

    QQuickWindow& window() { return benchWindow().window(); }

    QmlAvPlayerProxy* player = nullptr;
    QmlAvVideoSurface* surface = nullptr;

private:
    std::unique_ptr<QQuickItem> m_scene;
};

// Runs the event loop until `done` is emitted; false at the time-out.
template <typename Signal>
bool runUntil(const typename QtPrivate::FunctionPointer<Signal>::Object* sender, Signal done) {
    QEventLoop loop;
    bool finished = false;
    QObject::connect(sender, done, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return finished;
}

// Holds one use of the shared libVLC instance for the whole case, as the
// libVLC case keeps its own: starting libVLC (which loads its plugins) is
// not part of a play.
class InstanceHold {
public:
    InstanceHold() : m_instance(QmlAvConfig::instance().acquireInstance()) {}
    ~InstanceHold() {
        if (m_instance) QmlAvConfig::instance().releaseInstance(m_instance);
    }
    InstanceHold(const InstanceHold&) = delete;
    InstanceHold& operator=(const InstanceHold&) = delete;

private:
    libvlc_instance_t* m_instance;
};

void BM_PlayThroughAvPlayerAndSurface(benchmark::State& state) {
    const QString url = QUrl::fromLocalFile(QString::fromStdString(clipPath())).toString();
    benchWindow();
    InstanceHold hold;
    long drawn = 0, swaps = 0;
    const double cpuBefore = kovra::bench::processCpuSeconds();
    for (auto _ : state) {
        PlayerScene scene;
        kovra::bench::DrawWatch watch(&scene.window(), scene.surface);
        scene.player->playlist()->addWithOptions(url, {QStringLiteral(":no-audio")});
        scene.player->playlist()->play();
        if (!runUntil(scene.player, &QmlAvPlayerProxy::mediaPlayerEndReached))
            state.SkipWithError("playback did not end");
        drawn += watch.framesDrawn();
        swaps += watch.swaps();
    }
    const double plays = static_cast<double>(state.iterations());
    state.counters["cpu_s"] =
        benchmark::Counter((kovra::bench::processCpuSeconds() - cpuBefore) / plays);
    state.counters["frames_drawn"] = benchmark::Counter(double(drawn) / plays);
    state.counters["clip_frames"] = benchmark::Counter(double(kClipFrames));
    state.counters["swaps"] = benchmark::Counter(double(swaps) / plays);
    state.counters["peak_MB"] = benchmark::Counter(kovra::bench::peakResidentMb());
}

// libVLC alone: its own dummy video output, no window, no Qt.
class EndWatch {
public:
    static void onEvent(const libvlc_event_t*, void* self) {
        auto* watch = static_cast<EndWatch*>(self);
        std::lock_guard<std::mutex> lock(watch->m_mutex);
        watch->m_ended = true;
        watch->m_changed.notify_all();
    }
    bool wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kTimeoutMs),
                                  [this] { return m_ended; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;  // guarded by m_mutex
};

libvlc_instance_t* newInstance(const std::vector<QByteArray>& extra) {
    std::vector<QByteArray> arguments;
    for (const QByteArray& a : QmlAvConfig::instance().instanceArguments()) arguments.push_back(a);
    for (const QByteArray& a : extra) arguments.push_back(a);
    std::vector<const char*> argv;
    for (const QByteArray& a : arguments) argv.push_back(a.constData());
    return libvlc_new(static_cast<int>(argv.size()), argv.data());
}

void BM_PlayIntoLibvlcDummyOutput(benchmark::State& state) {
    // I420, as the player's output asks: the adjust filter takes no other, and
    // without it libVLC would play without the filter the player pays for.
    libvlc_instance_t* instance = newInstance({"--vout=dummy", "--dummy-chroma=I420"});
    const double cpuBefore = kovra::bench::processCpuSeconds();
    for (auto _ : state) {
        EndWatch end;
        libvlc_media_t* media = libvlc_media_new_path(instance, clipPath().c_str());
        libvlc_media_add_option(media, ":no-audio");
        libvlc_media_player_t* mp = libvlc_media_player_new_from_media(media);
        libvlc_media_release(media);
        libvlc_event_manager_t* events = libvlc_media_player_event_manager(mp);
        libvlc_event_attach(events, libvlc_MediaPlayerEndReached, &EndWatch::onEvent, &end);
        libvlc_event_attach(events, libvlc_MediaPlayerEncounteredError, &EndWatch::onEvent, &end);
        libvlc_media_player_play(mp);
        if (!end.wait()) state.SkipWithError("playback did not end");
        libvlc_event_detach(events, libvlc_MediaPlayerEndReached, &EndWatch::onEvent, &end);
        libvlc_event_detach(events, libvlc_MediaPlayerEncounteredError, &EndWatch::onEvent, &end);
        libvlc_media_player_stop(mp);
        libvlc_media_player_release(mp);
    }
    state.counters["cpu_s"] = benchmark::Counter((kovra::bench::processCpuSeconds() - cpuBefore) /
                                                 static_cast<double>(state.iterations()));
    libvlc_release(instance);
    state.counters["peak_MB"] = benchmark::Counter(kovra::bench::peakResidentMb());
}

// Players made, played until some frames are on the screen and destroyed,
// one after another in one process: the resident memory after the first
// and after the last shows whether anything grows from player to player.
void BM_PlayersMadeAndDestroyed(benchmark::State& state) {
    const QString url = QUrl::fromLocalFile(QString::fromStdString(clipPath())).toString();
    const long players = state.range(0);
    benchWindow();
    InstanceHold hold;
    double afterFirst = 0, afterLast = 0;
    for (auto _ : state) {
        for (long i = 0; i < players; ++i) {
            {
                PlayerScene scene;
                kovra::bench::DrawWatch watch(&scene.window(), scene.surface);
                scene.player->playlist()->addWithOptions(url, {QStringLiteral(":no-audio")});
                scene.player->playlist()->play();
                if (!watch.waitDrawn(15, kTimeoutMs)) {
                    state.SkipWithError("no frames drawn");
                    return;
                }
            }
            // Lets the deferred deletions and the scene-graph clean-up run.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            if (i == 0) afterFirst = kovra::bench::residentMb();
        }
        afterLast = kovra::bench::residentMb();
    }
    state.counters["rss_after_first_MB"] = benchmark::Counter(afterFirst);
    state.counters["rss_after_last_MB"] = benchmark::Counter(afterLast);
}

void BM_MrlToFirstFrameDrawn(benchmark::State& state) {
    const QString address = QString::fromStdString(clipAddress());
    benchWindow();
    InstanceHold hold;
    for (auto _ : state) {
        PlayerScene scene;
        kovra::bench::DrawWatch watch(&scene.window(), scene.surface);
        watch.start();
        scene.player->setProperty("mrl", address);
        if (!watch.waitFirstDrawn(kTimeoutMs)) {
            state.SkipWithError("no frame drawn");
            break;
        }
        state.SetIterationTime(watch.firstFrameSeconds());
        scene.player->stop();
    }
}

// libVLC alone, into memory: the time from play to the first display
// callback.
class FirstDisplay {
public:
    static unsigned format(void** self, char* chroma, unsigned* width, unsigned* height,
                           unsigned* pitches, unsigned* lines) {
        auto* me = static_cast<FirstDisplay*>(*self);
        std::memcpy(chroma, "I420", 4);
        const unsigned w = (*width + 1) & ~1u, h = (*height + 1) & ~1u;
        pitches[0] = (w + 3) & ~3u;
        pitches[1] = pitches[2] = (w / 2 + 3) & ~3u;
        lines[0] = h;
        lines[1] = lines[2] = h / 2;
        me->m_sizes[0] = size_t(pitches[0]) * lines[0];
        me->m_sizes[1] = size_t(pitches[1]) * lines[1];
        me->m_buffer.resize(me->m_sizes[0] + 2 * me->m_sizes[1]);
        return 1;
    }
    static void* lock(void* self, void** planes) {
        auto* me = static_cast<FirstDisplay*>(self);
        unsigned char* data = me->m_buffer.data();
        planes[0] = data;
        planes[1] = data + me->m_sizes[0];
        planes[2] = data + me->m_sizes[0] + me->m_sizes[1];
        return nullptr;
    }
    static void display(void* self, void*) {
        auto* me = static_cast<FirstDisplay*>(self);
        std::lock_guard<std::mutex> guard(me->m_mutex);
        if (me->m_shown) return;
        me->m_shown = true;
        me->m_elapsed = std::chrono::steady_clock::now() - me->m_start;
        me->m_changed.notify_all();
    }
    void start() { m_start = std::chrono::steady_clock::now(); }
    bool wait() {
        std::unique_lock<std::mutex> guard(m_mutex);
        return m_changed.wait_for(guard, std::chrono::milliseconds(kTimeoutMs),
                                  [this] { return m_shown; });
    }
    double seconds() const { return std::chrono::duration<double>(m_elapsed).count(); }

private:
    std::vector<unsigned char> m_buffer;
    size_t m_sizes[2] = {0, 0};
    std::chrono::steady_clock::time_point m_start;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_shown = false;                             // guarded by m_mutex
    std::chrono::steady_clock::duration m_elapsed{};  // guarded by m_mutex
};

void BM_LibvlcPlayToFirstFrameCallback(benchmark::State& state) {
    const std::string address = clipAddress();
    libvlc_instance_t* instance = QmlAvConfig::instance().acquireInstance();
    for (auto _ : state) {
        FirstDisplay first;
        libvlc_media_t* media = libvlc_media_new_location(instance, address.c_str());
        libvlc_media_player_t* mp = libvlc_media_player_new_from_media(media);
        libvlc_media_release(media);
        libvlc_video_set_callbacks(mp, &FirstDisplay::lock, nullptr, &FirstDisplay::display,
                                   &first);
        libvlc_video_set_format_callbacks(mp, &FirstDisplay::format, nullptr);
        first.start();
        libvlc_media_player_play(mp);
        const bool shown = first.wait();
        libvlc_media_player_stop(mp);
        libvlc_media_player_release(mp);
        if (!shown) {
            state.SkipWithError("no frame callback");
            break;
        }
        state.SetIterationTime(first.seconds());
    }
    QmlAvConfig::instance().releaseInstance(instance);
}

// One play per repetition; --benchmark_repetitions sets how many.
BENCHMARK(BM_PlayThroughAvPlayerAndSurface)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayIntoLibvlcDummyOutput)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayersMadeAndDestroyed)
    ->Arg(10)
    ->Arg(100)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MrlToFirstFrameDrawn)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibvlcPlayToFirstFrameCallback)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Never the software backend nor the RHI path.
    qunsetenv("QT_QUICK_BACKEND");
    qunsetenv("QSG_RHI");
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    registerQmlAvModule();
    kovra::test::configurePlayback();  // the program's settings

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    clipPath();  // made once, before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
