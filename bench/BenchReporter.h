#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace molvex {

// Prints what the console reporter prints, then the program's own figures (PrintFigures); remembers
// a failed check (a run that ended with an error) for the exit code. The figures of the runs that
// did not fail are kept twice: the runs in their order, and by "function.counter" with the run's
// time, in the unit its benchmark is declared with, as "function.time" (a benchmark with arguments
// is "function/arguments").
class TFigureReporter : public benchmark::ConsoleReporter {
public:
    bool Failed() const { return FFailed; }

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                FFailed = true;
                continue;
            }
            FRuns.push_back(run);
            const std::string name =
                run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            for (const auto& [counter, value] : run.counters) FFigures[name + "." + counter] = value;
            FFigures[name + ".time"] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        PrintFigures();
        if (FFailed) std::printf("\nA check failed: the figures above are not valid.\n");
    }

protected:
    virtual void PrintFigures() = 0;

    const std::vector<Run>& Runs() const { return FRuns; }
    bool Has(const std::string& key) const { return FFigures.count(key) != 0; }
    // 0 where there is no such figure.
    double Figure(const std::string& key) const {
        const auto found = FFigures.find(key);
        return found == FFigures.end() ? 0 : found->second;
    }
    static double Figure(const Run& run, const char* counter) {
        const auto found = run.counters.find(counter);
        return found == run.counters.end() ? 0.0 : static_cast<double>(found->second);
    }

private:
    std::vector<Run> FRuns;
    std::map<std::string, double> FFigures;
    bool FFailed = false;
};

// The main of a benchmark program: runs the benchmarks the command line selects through the
// reporter and exits with 1 when a check failed.
template <class TReporter>
int RunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}

}  // namespace molvex
