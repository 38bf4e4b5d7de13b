// Benchmarks measure pairs: the thing and its floor, in the same run, so the
// ratio holds on a noisy machine. The reporter keeps each result's time and
// counters; of repeated runs, the median.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            std::string name = run.run_name.str();
            if (!median && (run.run_type != Run::RT_Iteration || medians_.count(name))) continue;
            if (median) medians_[name] = true;
            Result& result = results_[name];
            result.nanoseconds = run.GetAdjustedRealTime() * ToNanoseconds(run.time_unit);
            for (const auto& [counter, value] : run.counters) result.counters[counter] = value;
        }
    }
    // Real time per iteration in nanoseconds; 0 when the benchmark did not run.
    double Nanoseconds(const std::string& name) const {
        auto it = results_.find(name);
        return it == results_.end() ? 0 : it->second.nanoseconds;
    }
    double Counter(const std::string& name, const std::string& counter) const {
        auto it = results_.find(name);
        if (it == results_.end()) return 0;
        auto c = it->second.counters.find(counter);
        return c == it->second.counters.end() ? 0 : c->second;
    }

private:
    struct Result {
        double nanoseconds = 0;
        std::map<std::string, double> counters;
    };
    static double ToNanoseconds(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kSecond: return 1e9;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kMicrosecond: return 1e3;
            default: return 1;
        }
    }
    std::map<std::string, Result> results_;
    std::map<std::string, bool> medians_;
};
