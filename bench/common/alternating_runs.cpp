/*
 * Prepares Google Benchmark's command line for alternating repetitions, and collects every run's
 * figures by name so that their medians and ranges can be printed at the end.
 */
#include "alternating_runs.h"

#include <algorithm>
#include <cstdio>

namespace kovra::bench {

void initializeAlternating(int argc, char** argv, int defaultRepetitions) {
    std::vector<char*> args(argv, argv + argc);
    // Static: the pointers pushed into args point into these strings, which stay valid after this
    // function returns.
    static std::string repetitions;
    static std::string interleave = "--benchmark_enable_random_interleaving=true";
    repetitions = "--benchmark_repetitions=" + std::to_string(defaultRepetitions);
    // Skips argv[0] and matches the flag by its prefix, with or without a value.
    const bool named = std::any_of(args.begin() + 1, args.end(), [](const char* arg) {
        return std::string(arg).rfind("--benchmark_repetitions", 0) == 0;
    });
    // A number named on the command line wins over the default.
    if (!named) args.push_back(repetitions.data());
    args.push_back(interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
}

double median(std::vector<double> values) {
    // Empty gives -1, the benchmarks' mark for no value.
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // For example, {7, 1, 5, 3} sorts to {1, 3, 5, 7}, and the median is (3 + 5) / 2 = 4.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void RangeReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // Only the runs themselves count; aggregate rows and runs that ended in an error are left
        // out.
        if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
        const std::string name = run.benchmark_name();
        if (withTime_) values_[name + " ms"].push_back(run.GetAdjustedRealTime());
        for (const auto& [counter, value] : run.counters)
            values_[name + " " + counter].push_back(value.value);
    }
    ConsoleReporter::ReportRuns(runs);
}

void RangeReporter::printMediansAndRanges() const {
    for (const auto& [name, runs] : values_) {
        // Each name holds at least one value, since an entry is only made by pushing one.
        const auto [low, high] = std::minmax_element(runs.begin(), runs.end());
        std::printf("%s: median %.2f, range %.2f to %.2f, %zu runs\n", name.c_str(), median(runs),
                    *low, *high, runs.size());
    }
    std::fflush(stdout);
}

}  // namespace kovra::bench
