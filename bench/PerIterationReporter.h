// Console output as usual; keeps each run's time per iteration, by benchmark
// name, for the summary a benchmark prints after its runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class PerIterationReporter : public benchmark::ConsoleReporter {
 public:
  // unit: of the times kept; cpuTime: CPU time (steadier than wall time on a
  // busy machine) instead of wall time.
  explicit PerIterationReporter(benchmark::TimeUnit unit, bool cpuTime = false)
      : unit_(unit), cpuTime_(cpuTime) {}

  std::map<std::string, double> perIter;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        perIter[r.benchmark_name()] = (cpuTime_ ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime()) *
                                      benchmark::GetTimeUnitMultiplier(unit_) /
                                      benchmark::GetTimeUnitMultiplier(r.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  benchmark::TimeUnit unit_;
  bool cpuTime_;
};
