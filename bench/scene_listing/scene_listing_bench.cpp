// A folder of 10,000 files served by the test media server on loopback, shown
// by the program's real scene: a real click on the breadcrumb's "home" crumb
// runs the password check and the listing and builds the tiles; the time ends
// with the frame that shows them. Beside it, the bare entry call for the same
// listing (its reports counted, not shown). The two run alternately
// (repetitions interleaved); the end prints median and range of each and the
// ratio of the medians.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SignalHandler.h"
#include "Startup.h"
#include "kovra_core.h"
#include "private_locations.h"
#include "scene_fixture.h"
#include "signal_handler_registry.h"
#include "test_media_server.h"

namespace {

constexpr int kFiles = 10000;

std::vector<kovra::test::Entry> files() {
    std::vector<kovra::test::Entry> entries;
    for (int i = 0; i < kFiles; ++i) {
        const std::string n = std::to_string(i);
        entries.push_back({"Episode " + n + " – 第二季.mkv", "/bench/Episode " + n + ".mkv", false,
                           "id-" + n + "-7f3a9c"});
    }
    return entries;
}

struct Fixture {
    Fixture() {
        server.setListing("/bench", 200, kovra::test::listingJson(files()));
        server.start();
        scene = std::make_unique<kovra::test::Scene>();
        scene->item("contentArea")->setProperty("index", 0);
        scene->call(scene->object("contentView"), "setContentView",
                    {"", "127.0.0.1", QString::number(server.port()), "bench", "/bench"});
        kovra::test::waitFor([&] { return scene->repeaterCount("fileRepeater") == kFiles; });
    }

    QQuickItem* homeCrumb() {
        QQuickItem* crumb = nullptr;
        QMetaObject::invokeMethod(scene->object("navigationBar"), "itemAtIndex",
                                  Q_RETURN_ARG(QQuickItem*, crumb), Q_ARG(int, 0));
        return crumb;
    }

    kovra::test::TestMediaServer server;
    std::unique_ptr<kovra::test::Scene> scene;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_ClickToTilesDrawn(benchmark::State& state) {
    Fixture& f = fixture();
    QQuickWindow* window = &f.scene->view();
    QQuickItem* crumb = f.homeCrumb();
    const QPoint point = crumb->mapToScene(QPointF(crumb->width() - 4, 15)).toPoint();
    for (auto _ : state) {
        QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
        // The click runs the check and the listing and builds the tiles before it returns.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point);
        if (f.scene->repeaterCount("fileRepeater") != kFiles || !drawn.wait(60000)) {
            state.SkipWithError("the tiles were not shown");
            break;
        }
    }
    state.counters["files/s"] =
        benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ClickToTilesDrawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

size_t bareReports = 0;

void BM_BareEntryCall(benchmark::State& state) {
    Fixture& f = fixture();
    const int port = f.server.port();
    // The reports go to a counter here, not to the scene.
    SignalHandler_SetRefreshContentFileListCallback(
        [](const char*, const char*) { ++bareReports; });
    for (auto _ : state) {
        const size_t before = bareReports;
        callbackSignalHandlerGetContentFileList("", "127.0.0.1", port, "/bench");
        if (bareReports != before + 2) {
            state.SkipWithError("the listing did not report twice");
            break;
        }
    }
    SignalHandler_SetRefreshContentFileListCallback(refreshContentFileListCallback);
    state.counters["files/s"] =
        benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BareEntryCall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

class RangeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> times;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Alternate the two: each repetition of one is followed by one of the other,
    // in random order, so drifts of the machine hit both alike.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=9";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    bool hasRepetitions = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0) hasRepetitions = true;
    if (!hasRepetitions) args.push_back(repetitions.data());
    args.push_back(interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());

    kovra::test::PrivateLocations locations;
    locations.applyToThisProcess();
    kovra::startup::setApplicationIdentity();
    QApplication app(argc, argv);
    kovra::startup::configurePlaybackModule();
    QDir().mkpath(kovra::startup::dataFolder());

    RangeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::map<std::string, double> medians;
    for (const auto& [name, values] : reporter.times) {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        medians[name] = median(values);
        std::printf("%s: median %.1f ms, range %.1f to %.1f ms, %zu runs\n", name.c_str(),
                    medians[name], *low, *high, values.size());
    }
    const double scene = medians["BM_ClickToTilesDrawn/iterations:1/real_time"];
    const double bare = medians["BM_BareEntryCall/iterations:1/real_time"];
    if (scene > 0 && bare > 0)
        std::printf("%d files: click to tiles drawn / bare entry call = %.1f (medians)\n", kFiles,
                    scene / bare);
    std::fflush(stdout);
    // The core's threads run on; end without running static destructors under them.
    std::_Exit(0);
}
