// The console report of Google Benchmark, keeping each benchmark's real and
// processor time per iteration so that main can print how two runs compare.
#pragma once

#include "PeerReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // A name given a fixed iteration count carries an "/iterations:N"
        // suffix, one measuring the process's processor time "/process_time":
        // kept by what precedes them, the name it was registered with.
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const std::string registered =
                name.substr(0, std::min(name.find("/iterations"), name.find("/process_time")));
            seconds_[registered] = run.GetAdjustedRealTime();
            cpuSeconds_[registered] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of the benchmark registered as name, in its display unit;
    // 0 when it did not run.
    double Time(const std::string& name) const
    {
        const auto it = seconds_.find(name);
        return it == seconds_.end() ? 0.0 : it->second;
    }

    // The processor time of the same, in the same unit: the process's when
    // the benchmark measures it, else the running thread's.
    double CpuTime(const std::string& name) const
    {
        const auto it = cpuSeconds_.find(name);
        return it == cpuSeconds_.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> seconds_;
    std::map<std::string, double> cpuSeconds_;
};
