// The server list of the program's real scene (DeviceListView in kovra.qml,
// the real bridge and core) taking the core's server-list reports:
//
// - one report of 512 servers made on the GUI thread, timed from the call of
//   the core's callback to its return (the scene's handler runs inside it),
//   then to the frame that shows it: every name changed since the last
//   report (what a coalesced storm delivers), one name changed (one
//   datagram), and the first report filling an empty list;
// - reports per second that the scene takes while another thread reports
//   300 servers with a changed name as fast as it can for two seconds, with
//   the frames drawn meanwhile.
//
// The cases alternate (repetitions interleaved in random order); the end
// prints the median and range of each.
//   build/bench/server_list/kovra_server_list_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SignalHandler.h"
#include "Startup.h"
#include "alternating_runs.h"
#include "kovra_core.h"
#include "private_locations.h"
#include "scene_fixture.h"

namespace {

using kovra::test::Scene;

// The servers' list text with every name in its `variant`, except that
// server `changed` (when not -1) takes `changedVariant`.
std::string serverList(int servers, int variant, int changed = -1, int changedVariant = 0) {
    std::string text = "[";
    for (int i = 0; i < servers; ++i) {
        if (i) text += ",";
        const int v = i == changed ? changedVariant : variant;
        text += kovra::test::serverJson(
            "6f1c2a90-5d1e-4b7a-9c3e-" + std::to_string(100000000000 + i),
            "Living-room NAS " + std::to_string(i) + " · " + std::to_string(v), "linux",
            "192.168.1." + std::to_string(i % 250 + 1), 8200);
    }
    return text + "]";
}

Scene& scene() {
    static Scene instance;
    return instance;
}

// Reports `servers` on the GUI thread; the handler's time, then the time to
// the frame that shows the report, in seconds.
std::pair<double, double> timedReport(const std::string& servers) {
    QQuickWindow* window = &scene().view();
    QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
    QElapsedTimer timer;
    timer.start();
    SignalHandler_RefreshServerList(servers.c_str(), "null");
    const double handled = timer.nsecsElapsed() / 1e9;
    if (!drawn.wait(60000)) return {handled, -1};
    return {handled, timer.nsecsElapsed() / 1e9};
}

void settle() {
    QSignalSpy drawn(&scene().view(), &QQuickWindow::frameSwapped);
    scene().view().update();
    drawn.wait(1000);
}

// Each iteration reports one of `before` untimed, lets it be drawn, then
// reports one of `timed`. Besides the mean, the median and the highest of
// the iterations, since the JavaScript engine's garbage collection falls on
// a few of them.
void runReports(benchmark::State& state, const std::vector<std::string>& before,
                const std::vector<std::string>& timed) {
    std::vector<double> handled, drawn;
    size_t round = 0;
    for (auto _ : state) {
        SignalHandler_RefreshServerList(before[round % before.size()].c_str(), "null");
        settle();
        const auto [handler, frame] = timedReport(timed[round % timed.size()]);
        ++round;
        if (frame < 0) {
            state.SkipWithError("no frame after the report");
            return;
        }
        state.SetIterationTime(handler);
        handled.push_back(handler * 1000);
        drawn.push_back(frame * 1000);
    }
    state.counters["handler_ms_median"] = kovra::bench::median(handled);
    state.counters["handler_ms_max"] = *std::max_element(handled.begin(), handled.end());
    state.counters["to_frame_ms_median"] = kovra::bench::median(drawn);
}

constexpr int kServers = 512;

void BM_Report512AllNamesChanged(benchmark::State& state) {
    runReports(state, {serverList(kServers, 0), serverList(kServers, 2)},
               {serverList(kServers, 1), serverList(kServers, 3)});
}
BENCHMARK(BM_Report512AllNamesChanged)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_Report512OneNameChanged(benchmark::State& state) {
    runReports(state, {serverList(kServers, 0)},
               {serverList(kServers, 0, 300, 1), serverList(kServers, 0, 17, 1)});
}
BENCHMARK(BM_Report512OneNameChanged)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_Report512IntoEmptyList(benchmark::State& state) {
    runReports(state, {"null"}, {serverList(kServers, 0)});
}
BENCHMARK(BM_Report512IntoEmptyList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Another thread reports as fast as it can, as the discovery thread does in a
// storm; the scene takes what reaches it.
void BM_ReportsTakenDuringStorm(benchmark::State& state) {
    constexpr int servers = 300;
    std::vector<std::string> texts;
    for (int i = 0; i < servers; ++i) texts.push_back(serverList(servers, 0, i, 1));
    SignalHandler_RefreshServerList(serverList(servers, 0).c_str(), "null");
    settle();
    double taken = 0, made = 0, frames = 0, seconds = 0;
    for (auto _ : state) {
        QSignalSpy handled(SignalHandler::instance(), &SignalHandler::refreshServerList);
        QSignalSpy drawn(&scene().view(), &QQuickWindow::frameSwapped);
        std::atomic<bool> stop{false};
        std::atomic<long> reports{0};
        std::thread storm([&] {
            for (size_t i = 0; !stop; ++i) {
                SignalHandler_RefreshServerList(texts[i % texts.size()].c_str(), "null");
                ++reports;
            }
        });
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 2000) QTest::qWait(5);
        stop = true;
        storm.join();
        seconds += timer.nsecsElapsed() / 1e9;
        QTest::qWait(100);
        taken += handled.count();
        made += reports;
        frames += drawn.count();
    }
    state.counters["reports_taken_per_s"] = taken / seconds;
    state.counters["reports_made_per_s"] = made / seconds;
    state.counters["frames_per_s"] = frames / seconds;
}
BENCHMARK(BM_ReportsTakenDuringStorm)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    kovra::bench::initializeAlternating(argc, argv, 5);

    kovra::test::PrivateLocations locations;
    locations.applyToThisProcess();
    qunsetenv("QT_QUICK_BACKEND");
    kovra::startup::setApplicationIdentity();
    QApplication app(argc, argv);
    kovra::startup::configurePlaybackModule();
    QDir().mkpath(kovra::startup::dataFolder());
    scene();  // loads the scene and starts the core

    kovra::bench::RangeReporter reporter(true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printMediansAndRanges();
    // The core's threads run on; end without running static destructors under them.
    std::_Exit(0);
}
