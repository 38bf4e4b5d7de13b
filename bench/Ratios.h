// Benchmarks measure pairs: the thing and its floor, in the same run, so the
// ratio holds on a noisy machine. The reporter keeps each result's time.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                nanoseconds_[run.benchmark_name()] = run.GetAdjustedRealTime() *
                                                     ToNanoseconds(run.time_unit);
    }
    // Real time per iteration in nanoseconds; 0 when the benchmark did not run.
    double Nanoseconds(const std::string& name) const {
        auto it = nanoseconds_.find(name);
        return it == nanoseconds_.end() ? 0 : it->second;
    }

private:
    static double ToNanoseconds(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kSecond: return 1e9;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kMicrosecond: return 1e3;
            default: return 1;
        }
    }
    std::map<std::string, double> nanoseconds_;
};
