// The real program (build/app/kovra) while a neighbour floods its discovery
// port with changed announcements: 300 server IDs, a new name in every
// datagram, for 10 seconds at 1,000 datagrams a second and as fast as
// loopback takes them, beside the same program at rest. Measured from
// outside, on an Xvfb with openbox of the benchmark's own:
//
// - hover to repaint: a real pointer move (xdotool) onto the Add button until
//   the screen shows the button changed, then off it until it shows it back,
//   over and over while the flood lasts (10 s; at rest, as long); a change
//   not drawn within 10 s is counted apart;
// - flood end to last names: after the flood, one more round of every server
//   with its resting name (one a millisecond, server 0, the top row, last);
//   from the end of that round until the rows show the resting picture
//   (-1 when not within 30 s);
// - resident memory (VmRSS) at rest before the flood, its highest value
//   during the flood, and 10 s after the flood's end, and VmHWM at the end.
//
// The three cases alternate (repetitions interleaved in random order) on one
// program; the end prints the median and range of every figure.
//   build/bench/announcement_storm/kovra_announcement_storm_bench
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "alternating_runs.h"
#include "announcement_flood.h"
#include "free_udp_port.h"
#include "program_session.h"
#include "qt_wait.h"

namespace {

using namespace std::chrono_literals;
using kovra::test::AnnouncementFlood;
using kovra::test::ProgramSession;

constexpr int kServers = 300;
const QRect kAddButton(160, 0, 40, 40);
const QRect kTopRows(0, 63, 200, 600 - 63);

// A field of /proc/PID/status in megabytes; -1 when unreadable.
double statusMegabytes(qint64 pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024;
    return -1;
}

struct Setup {
    Setup() {
        program = std::make_unique<ProgramSession>(home.path(), port);
        if (!program->start()) return;
        program->moveTo(1000, 500);
        flood.announceRestingNames(AnnouncementFlood::Order::FirstToLast);
        kovra::test::waitFor([] { return false; }, 3s);
        flood.announceRestingNames(AnnouncementFlood::Order::FirstToLast);
        // The resting picture once the rows have stopped changing for a second:
        // on a busy machine the last report may not be drawn yet.
        QImage previous;
        ready = kovra::test::waitFor(
            [&] {
                restingRows = program->grab().copy(kTopRows);
                const bool settled = restingRows == previous;
                previous = restingRows;
                return settled;
            },
            60s, 1000ms);
    }
    QTemporaryDir home;
    uint16_t port = kovra::test::freeUdpPort();
    std::unique_ptr<ProgramSession> program;
    AnnouncementFlood flood{port, kServers};
    QImage restingRows;
    bool ready = false;
};

Setup& setup() {
    static Setup instance;
    return instance;
}

// One hover on and off the Add button: the milliseconds until each was drawn
// (-1 when not within 10 seconds).
std::vector<double> hoverOnce(ProgramSession& program) {
    std::vector<double> times;
    const QImage resting = program.grab().copy(kAddButton);
    for (const QPoint& target : {kAddButton.center(), QPoint(1000, 500)}) {
        QElapsedTimer timer;
        timer.start();
        program.moveTo(target.x(), target.y());
        const bool onButton = target == kAddButton.center();
        const bool drawn = kovra::test::waitFor(
            [&] {
                return kovra::test::looksAlike(program.grab().copy(kAddButton), resting) !=
                       onButton;
            },
            10s, 5ms);
        times.push_back(drawn ? timer.nsecsElapsed() / 1e6 : -1);
    }
    return times;
}

// perSecond: -1 at rest, 0 as fast as loopback takes them.
void floodCase(benchmark::State& state, int perSecond) {
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("the program did not start");
        return;
    }
    ProgramSession& program = *s.program;
    for (auto _ : state) {
        const double idle = statusMegabytes(program.pid(), "VmRSS");
        if (perSecond >= 0) s.flood.start(perSecond, 10s);
        std::vector<double> hovers;
        double during = 0;
        QElapsedTimer lasting;
        lasting.start();
        while (perSecond >= 0 ? s.flood.running() : lasting.elapsed() < 10000) {
            for (double t : hoverOnce(program)) hovers.push_back(t);
            during = std::max(during, statusMegabytes(program.pid(), "VmRSS"));
        }
        const double sent = s.flood.sent();
        s.flood.stop();

        s.flood.announceRestingNames(AnnouncementFlood::Order::LastToFirst);
        QElapsedTimer sinceEnd;
        sinceEnd.start();
        const bool shown = kovra::test::waitFor(
            [&] { return kovra::test::looksAlike(program.grab().copy(kTopRows), s.restingRows); },
            30s, 5ms);
        const double toNames = shown ? sinceEnd.nsecsElapsed() / 1e6 : -1;
        while (sinceEnd.elapsed() < 10000) {
            for (double t : hoverOnce(program)) hovers.push_back(t);
        }
        const double after = statusMegabytes(program.pid(), "VmRSS");
        if (!program.running()) {
            state.SkipWithError("the program ended");
            return;
        }
        const long missed = std::count(hovers.begin(), hovers.end(), -1.0);
        hovers.erase(std::remove(hovers.begin(), hovers.end(), -1.0), hovers.end());
        state.counters["hover_ms_median"] = kovra::bench::median(hovers);
        state.counters["hover_ms_max"] =
            hovers.empty() ? -1 : *std::max_element(hovers.begin(), hovers.end());
        state.counters["hovers_not_drawn"] = double(missed);
        state.counters["end_to_names_ms"] = toNames;
        state.counters["rss_idle_mb"] = idle;
        state.counters["rss_during_max_mb"] = during;
        state.counters["rss_10s_after_mb"] = after;
        state.counters["hwm_mb"] = statusMegabytes(program.pid(), "VmHWM");
        state.counters["datagrams_per_s"] = perSecond >= 0 ? sent / 10 : 0;
    }
}

void BM_AtRest(benchmark::State& state) { floodCase(state, -1); }
void BM_Flood1000PerSecond(benchmark::State& state) { floodCase(state, 1000); }
void BM_FloodLoopbackMaximum(benchmark::State& state) { floodCase(state, 0); }
BENCHMARK(BM_AtRest)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Flood1000PerSecond)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FloodLoopbackMaximum)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    kovra::bench::initializeAlternating(argc, argv, 3);

    kovra::test::OwnDisplay display;
    if (!display.ready()) {
        std::fprintf(stderr, "no X display of our own (Xvfb, openbox)\n");
        return 1;
    }
    QGuiApplication app(argc, argv);
    kovra::bench::RangeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printMediansAndRanges();
    setup().program->stop();
    std::_Exit(0);
}
