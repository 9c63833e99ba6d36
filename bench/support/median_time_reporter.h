#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// Prints as usual and keeps each repetition's real time per iteration, so a benchmark program can
// print the ratios of medians it is judged by at the end.
class MedianTimeReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) {
        times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
      }
    }
  }

  double median(const std::string& name) const {
    std::vector<double> values = times.at(name);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }

private:
  std::map<std::string, std::vector<double>> times;
};
