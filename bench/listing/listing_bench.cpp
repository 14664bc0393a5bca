// A content listing of 10,000 entries served by the test media server on
// loopback, end to end through callbackSignalHandlerGetContentFileList
// (request, strict read, split, both reports), beside a bare nlohmann parse
// and write of the same bytes. Prints the ratio of the two medians at the end
// (of all repetitions with --benchmark_repetitions).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "kovra_core.h"
#include "signal_handler_registry.h"
#include "test_media_server.h"
#include "test_support.h"

namespace {

constexpr int kEntries = 10000;

std::string listingBody() {
    std::string body = "[";
    for (int i = 0; i < kEntries; ++i) {
        if (i) body += ",";
        const bool isDir = i % 10 == 0;
        const std::string n = std::to_string(i);
        body += R"({"fileId":"id-)" + n +
                R"(-7f3a9c","filePath":"/Media/Series/Season 2/Episode )" + n +
                R"(.mkv","fileSize":")" + std::to_string(1000000000LL + i * 7919LL) +
                R"(","isDir":)" + (isDir ? "true" : "false") +
                R"(,"modTime":"2024-03-18T21:04:05+08:00","name":"Episode )" + n +
                R"( – 第二季.mkv","isFileBroken":false})";
    }
    return body + "]";
}

struct Fixture {
    Fixture() : body(listingBody()) {
        server.setListing("/bench", 200, body);
        server.start();
        SignalHandler_SetRefreshContentFileListCallback([](const char* folders, const char* files) {
            ++reports;
            reportBytes += std::strlen(folders) + std::strlen(files);
        });
        // Discovery on a port of its own: never meets a running player.
        kovra::test::useFreeDiscoveryPort();
        initKovra((folders / "data").c_str(), (folders / "temp").c_str());
    }

    std::string body;
    kovra::test::TestMediaServer server;
    kovra::test::TempFolder folders;
    static inline size_t reports = 0;
    static inline size_t reportBytes = 0;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_ContentListingThroughEntry(benchmark::State& state) {
    Fixture& f = fixture();
    const int port = f.server.port();
    for (auto _ : state) {
        const size_t before = Fixture::reports;
        callbackSignalHandlerGetContentFileList("bench", "127.0.0.1", port, "/bench");
        if (Fixture::reports != before + 2) {
            state.SkipWithError("the listing did not report twice");
            break;
        }
    }
    state.counters["entries/s"] =
        benchmark::Counter(kEntries, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.body.size()));
}
BENCHMARK(BM_ContentListingThroughEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareParseAndWrite(benchmark::State& state) {
    const std::string& body = fixture().body;
    for (auto _ : state) {
        std::string written = nlohmann::json::parse(body).dump();
        benchmark::DoNotOptimize(written);
    }
    state.counters["entries/s"] =
        benchmark::Counter(kEntries, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_BareParseAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's real time per iteration, of every repetition, for
// the ratio of the medians.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                realTimes[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    // The median of the repetitions' times; 0 without any.
    double median(const std::string& name) const {
        auto it = realTimes.find(name);
        if (it == realTimes.end() || it->second.empty()) return 0;
        std::vector<double> times = it->second;
        std::sort(times.begin(), times.end());
        const size_t n = times.size();
        return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }
    std::map<std::string, std::vector<double>> realTimes;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double entry = reporter.median("BM_ContentListingThroughEntry/real_time");
    const double bare = reporter.median("BM_BareParseAndWrite/real_time");
    if (entry > 0 && bare > 0) {
        std::printf(
            "listing of %d entries (%zu bytes): end to end / bare parse-and-write = %.2f "
            "(medians)\n",
            kEntries, fixture().body.size(), entry / bare);
    }
    std::fflush(stdout);
    // The core's threads run on; end without running static destructors under them.
    std::_Exit(0);
}
