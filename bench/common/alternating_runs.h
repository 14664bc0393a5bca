// Compared cases run alternately: every repetition of one is followed by one
// of another, in random order, so drifts of the machine hit all alike; at the
// end, the median and range of every figure.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace kovra::bench {

// benchmark::Initialize with the repetitions interleaved in random order, and
// `defaultRepetitions` of them unless the command line names a number.
void initializeAlternating(int argc, char** argv, int defaultRepetitions);

double median(std::vector<double> values);

// Collects the counters of every run by name ("<benchmark> <counter>"), and
// with `withTime` its real time too ("<benchmark> ms").
class RangeReporter : public benchmark::ConsoleReporter {
public:
    explicit RangeReporter(bool withTime = false) : withTime_(withTime) {}
    void ReportRuns(const std::vector<Run>& runs) override;

    // One line a figure: its median and range over the runs.
    void printMediansAndRanges() const;

    const std::map<std::string, std::vector<double>>& values() const { return values_; }

private:
    bool withTime_;
    std::map<std::string, std::vector<double>> values_;
};

}  // namespace kovra::bench
