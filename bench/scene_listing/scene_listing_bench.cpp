// Folders of 1,000, 10,000 and 100,000 files served by the test media server on
// loopback, shown by the program's real scene. The time runs from a real click
// on the breadcrumb's "home" crumb (password check, listing, tiles) to the frame
// that shows the tiles on screen with their thumbnails; every run lists new file
// IDs, so the thumbnails come from the server, not from the cache. Beside it,
// the bare entry call for the same listing (its reports counted, not shown), and
// JSON.parse of the listing text in a QML engine alone. All run alternately
// (repetitions interleaved); the end prints median and range of each.
//
// With "--memory FILES" it measures resident memory instead: idle (the scene
// shown, no folder open), the peak while the folder opens and the tiles on
// screen show their thumbnails, and what stays after leaving it for an empty folder. In MiB.
// "--rounds N" opens and leaves the folder N times, with the figures after each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SignalHandler.h"
#include "Startup.h"
#include "alternating_runs.h"
#include "kovra_core.h"
#include "kovra_heap.h"
#include "private_locations.h"
#include "scene_fixture.h"
#include "signal_handler_registry.h"
#include "test_media_server.h"

namespace {

const std::vector<int> kSizes = {1000, 10000, 100000};

std::string folderOf(int files) { return "/bench" + std::to_string(files); }

// Short entries: 100,000 of them must stay below the core's 16 MiB listing cap.
std::string listing(int files, int round) {
    std::vector<kovra::test::Entry> entries;
    entries.reserve(size_t(files));
    for (int i = 0; i < files; ++i) {
        const std::string n = std::to_string(i);
        entries.push_back({"Episode " + n + ".mkv", "/b/" + n + ".mkv", false,
                           "r" + std::to_string(round) + "-" + n});
    }
    return kovra::test::listingJson(entries);
}

struct Fixture {
    Fixture() {
        for (int files : kSizes) server.setListing(folderOf(files), 200, listing(files, 0));
        server.setListing("/empty", 200, "[]");
        server.setGeneratedThumbnails(true);
        server.start();
        scene = std::make_unique<kovra::test::Scene>();
        scene->view().resize(1280, 800);
        scene->item("contentArea")->setProperty("index", 0);
        contentView = scene->item("contentView");
        repeater = scene->object("fileRepeater");
    }

    void open(const std::string& folder) {
        scene->call(contentView, "setContentView",
                    {"", "127.0.0.1", QString::number(server.port()), "bench",
                     QString::fromStdString(folder)});
    }

    QQuickItem* homeCrumb() {
        QQuickItem* crumb = nullptr;
        QMetaObject::invokeMethod(scene->object("navigationBar"), "itemAtIndex",
                                  Q_RETURN_ARG(QQuickItem*, crumb), Q_ARG(int, 0));
        return crumb;
    }

    int fileCount() const { return contentView->property("fileCount").toInt(); }
    // The tiles that exist (those near the view), in file order.
    int tileCount() const { return repeater->property("count").toInt(); }
    QQuickItem* tile(int index) const {
        QQuickItem* result = nullptr;
        QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem*, result),
                                  Q_ARG(int, index));
        return result;
    }

    // Every tile whose thumbnail shows in the pane has it loaded.
    bool tilesOnScreenReady() const {
        const QRectF pane =
            contentView->mapRectToScene(QRectF(0, 0, contentView->width(), contentView->height()))
                .adjusted(0, 30, 0, 0);
        int seen = 0;
        for (int i = 0; i < tileCount(); ++i) {
            QQuickItem* item = tile(i);
            const QRectF box = item->mapRectToScene(QRectF(0, 0, 190, 118));
            if (box.top() > pane.bottom()) break;
            if (!box.intersects(pane)) continue;
            const auto parts = scene->items(item, "thumbnail");
            if (parts.empty() || parts.front()->property("status").toInt() != 1) return false;
            ++seen;
        }
        return seen > 0;
    }

    kovra::test::TestMediaServer server;
    std::unique_ptr<kovra::test::Scene> scene;
    QQuickItem* contentView = nullptr;
    QObject* repeater = nullptr;
    int round = 0;
};

// Every benchmark runs once per folder size and repetition, in milliseconds.
void folderSizes(benchmark::internal::Benchmark* benchmark) {
    for (int files : kSizes) benchmark->Arg(files);
    benchmark->Unit(benchmark::kMillisecond)->Iterations(1);
}

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_ClickToTilesOnScreen(benchmark::State& state) {
    Fixture& f = fixture();
    const int files = int(state.range(0));
    f.open(folderOf(files));
    if (!kovra::test::waitFor([&] { return f.tilesOnScreenReady(); }, std::chrono::minutes(5))) {
        state.SkipWithError("the folder was not shown");
        return;
    }
    QQuickWindow* window = &f.scene->view();
    QQuickItem* crumb = f.homeCrumb();
    const QPoint point = crumb->mapToScene(QPointF(crumb->width() - 4, 15)).toPoint();
    for (auto _ : state) {
        f.server.setListing(folderOf(files), 200, listing(files, ++f.round));
        QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point);
        const bool ready =
            kovra::test::waitFor([&] { return f.tilesOnScreenReady(); }, std::chrono::minutes(2),
                                 std::chrono::milliseconds(1));
        drawn.clear();
        if (!ready || !drawn.wait(60000)) {
            state.SkipWithError("the tiles on screen were not shown with their thumbnails");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_ClickToTilesOnScreen)->Apply(folderSizes)->UseManualTime();

size_t bareReports = 0;

void BM_BareEntryCall(benchmark::State& state) {
    Fixture& f = fixture();
    const int port = f.server.port();
    const std::string folder = folderOf(int(state.range(0)));
    // The reports go to a counter here, not to the scene.
    SignalHandler_SetRefreshContentFileListCallback(
        [](const char*, const char*) { ++bareReports; });
    for (auto _ : state) {
        const size_t before = bareReports;
        callbackSignalHandlerGetContentFileList("", "127.0.0.1", port, folder.c_str());
        if (bareReports != before + 2) {
            state.SkipWithError("the listing did not report twice");
            break;
        }
    }
    SignalHandler_SetRefreshContentFileListCallback(refreshContentFileListCallback);
}
BENCHMARK(BM_BareEntryCall)->Apply(folderSizes)->UseRealTime();

// JSON.parse of the report text in a QML engine, beside the scene, which reads it
// in C++ off the GUI thread.
void BM_JsonParseInQml(benchmark::State& state) {
    QJSEngine engine;
    engine.globalObject().setProperty("text",
                                      QString::fromStdString(listing(int(state.range(0)), 0)));
    for (auto _ : state) {
        const QJSValue parsed = engine.evaluate("JSON.parse(text).length");
        if (parsed.toInt() != state.range(0)) {
            state.SkipWithError("the listing did not parse");
            break;
        }
    }
}
BENCHMARK(BM_JsonParseInQml)->Apply(folderSizes)->UseRealTime();

// A field of /proc/self/status in MiB.
double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::atof(line.c_str() + prefix.size()) / 1024;
    return -1;
}

int measureMemory(int files, int rounds) {
    Fixture& f = fixture();
    QTest::qWait(2000);
    const double idle = statusMiB("VmRSS");
    // Peak from here on: "5" resets VmHWM to the current resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
    bool shown = true;
    for (int round = 1; round <= rounds; ++round) {
        f.open(folderOf(files));
        shown =
            kovra::test::waitFor([&] { return f.fileCount() == files && f.tilesOnScreenReady(); },
                                 std::chrono::minutes(5), std::chrono::milliseconds(10)) &&
            shown;
        QTest::qWait(2000);
        const double peak = statusMiB("VmHWM");
        f.open("/empty");
        kovra::test::waitFor([&] { return f.fileCount() == 0 && f.tileCount() == 0; },
                             std::chrono::minutes(1));
        QTest::qWait(3000);
        const double after = statusMiB("VmRSS");
        std::printf(
            "%d files%s, round %d: idle %.0f MiB, peak %.0f MiB (idle + %.0f), after leaving "
            "%.0f MiB (idle + %.0f)\n",
            files, shown ? "" : " (NOT SHOWN)", round, idle, peak, peak - idle, after,
            after - idle);
    }
    return shown ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    kovra_fix_heap_thresholds();  // as the program does, before any thread
    int memoryFiles = 0;
    int memoryRounds = 1;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--memory" && i + 1 < argc)
            memoryFiles = std::atoi(argv[++i]);
        else if (std::string(argv[i]) == "--rounds" && i + 1 < argc)
            memoryRounds = std::max(1, std::atoi(argv[++i]));
        else
            args.push_back(argv[i]);
    }
    kovra::bench::initializeAlternating(int(args.size()), args.data(), 5);

    kovra::test::PrivateLocations locations;
    locations.applyToThisProcess();
    kovra::startup::setApplicationIdentity();
    QApplication app(argc, argv);
    kovra::startup::configurePlaybackModule();
    QDir().mkpath(kovra::startup::dataFolder());

    if (memoryFiles > 0) {
        const int status = measureMemory(memoryFiles, memoryRounds);
        std::fflush(stdout);
        std::_Exit(status);
    }

    kovra::bench::RangeReporter reporter(true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printMediansAndRanges();
    auto medianOf = [&](const std::string& name) {
        const auto found = reporter.values().find(name + " ms");
        return found == reporter.values().end() ? -1 : kovra::bench::median(found->second);
    };
    for (int files : kSizes) {
        const std::string arg = "/" + std::to_string(files) + "/";
        const double scene = medianOf("BM_ClickToTilesOnScreen" + arg + "iterations:1/manual_time");
        const double bare = medianOf("BM_BareEntryCall" + arg + "iterations:1/real_time");
        if (scene > 0 && bare > 0)
            std::printf("%d files: click to tiles on screen / bare entry call = %.1f (medians)\n",
                        files, scene / bare);
    }
    std::fflush(stdout);
    // The core's threads run on; end without running static destructors under them.
    std::_Exit(0);
}
