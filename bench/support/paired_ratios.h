#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A ratio measured in pairs: each iteration times its reference side (A) and then its measured
// side (B), one right after the other, and keeps B / A. The figure is the median of those
// per-pair ratios over every repetition, so load that comes and goes on a shared machine falls
// on both sides of a pair alike and moves single pairs, not the figure.
class PairedRatios {
public:
  // Times the two sides of each pair by hand, for a loop with work that is not to be timed
  // between them; `run` below is the loop without such work. The pairs are kept when the
  // recorder goes.
  class Recorder {
  public:
    Recorder(benchmark::State& state, std::string name) : state(state), name(std::move(name)) {}
    ~Recorder() { keep(); }

    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    template <typename Work>
    void reference(Work&& work) {
      referenceSeconds = timed(work);
    }

    // False when `work` returned false: it did not do what it should, the run stops with an
    // error and the pair is not kept.
    template <typename Work>
    bool measured(Work&& work) {
      bool done = true;
      const double seconds = timed([&] { done = work(); });
      if (!done) {
        state.SkipWithError("the measured side did not do what it should");
        return false;
      }
      pairs.push_back({referenceSeconds, seconds});
      return true;
    }

  private:
    template <typename Work>
    static double timed(Work&& work) {
      const auto start = std::chrono::steady_clock::now();
      work();
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    void keep() {
      if (pairs.empty()) {
        return;
      }
      double referenceTotal = 0;
      double measuredTotal = 0;
      std::vector<double> ratios;
      for (const auto& [a, b] : pairs) {
        referenceTotal += a;
        measuredTotal += b;
        ratios.push_back(b / a);
      }
      const double count = static_cast<double>(pairs.size());
      state.counters["reference_ms"] = referenceTotal / count * 1000;
      state.counters["measured_ms"] = measuredTotal / count * 1000;
      state.counters["ratio"] = PairedRatios::median(ratios);
      std::vector<double>& all = kept()[name];
      all.insert(all.end(), ratios.begin(), ratios.end());
    }

    benchmark::State& state;
    const std::string name;
    double referenceSeconds = 0;
    std::vector<std::pair<double, double>> pairs;
  };

  // Runs `reference` and `measured` in turn once per iteration of `state` and keeps each pair's
  // ratio under `name`. `measured` returns false when it did not do what it should.
  template <typename Reference, typename Measured>
  static void run(benchmark::State& state, const std::string& name, Reference&& reference,
                  Measured&& measured) {
    Recorder pairs(state, name);
    for (auto _ : state) {
      pairs.reference(reference);
      if (!pairs.measured(measured)) {
        return;
      }
    }
  }

  // The median of every pair kept under `name`, or nothing (NaN) when none was.
  static double median(const std::string& name) {
    const auto found = kept().find(name);
    if (found == kept().end() || found->second.empty()) {
      return std::numeric_limits<double>::quiet_NaN();
    }
    return median(found->second);
  }

  static std::size_t pairCount(const std::string& name) {
    const auto found = kept().find(name);
    return found == kept().end() ? 0 : found->second.size();
  }

private:
  static double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  }

  static std::map<std::string, std::vector<double>>& kept() {
    static std::map<std::string, std::vector<double>> pairs;
    return pairs;
  }
};

// What a figure is judged against: met from `low` to `high`, both included.
struct FigureTarget {
  double low;
  double high;
  std::string text;  // as printed, such as "<= 1.10"

  static FigureTarget atMost(double high, const char* text) {
    return {-std::numeric_limits<double>::infinity(), high, text};
  }

  bool metBy(double value) const { return value >= low && value <= high; }
};

// One line per figure: what it is, its value, its target and PASS or MISS. The benchmark
// programs still exit with 0: they measure, they do not test.
inline void printFigure(const std::string& what, double value, const FigureTarget& target) {
  std::printf("  %-62s %7.3f   target %-9s %s\n", what.c_str(), value, target.text.c_str(),
              target.metBy(value) ? "PASS" : "MISS");
}
