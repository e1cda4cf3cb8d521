// A console reporter that also keeps, for every benchmark run, the mean real
// time per iteration, and of several repetitions (--benchmark_repetitions) the
// fastest, which a busy machine disturbs least; the benchmarks that print
// ratios of two runs read their figures from it.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class FastestReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            const std::string name = r.run_name.str();
            const auto it = times_.find(name);
            if (it == times_.end() || r.GetAdjustedRealTime() < it->second) times_[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The time of the named run in the benchmark's unit; 0 when it did not run.
    double get(const std::string& name) const {
        const auto it = times_.find(name);
        return it == times_.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> times_;
};
