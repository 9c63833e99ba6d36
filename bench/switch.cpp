// The global switch's orchestration: every Homebrew call (and the socket link) takes 100 ms, four
// versions are installed, one isolated site runs on another version. The switch can be no faster
// than its critical path: one stop phase (a version's unlink, then its stop) with every version
// at once, then each start one after another, then nginx. The ratio shows what the stop phase
// loses to running less than fully in parallel, and what the orchestration adds. The critical path
// is computed, not measured, so each switch's ratio stands alone; the figure is their median.

#include "base/doubles/testable_file_system.h"
#include "base/files/active_file_system.h"
#include "base/process/active_shell.h"
#include "php/internal_switcher.h"

#include "support/paired_ratios.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr auto callTime = std::chrono::milliseconds(100);

// A shell whose every command takes as long as a Homebrew call does, and does nothing else.
class SlowShell : public ShellProtocol {
public:
  QString PATH() const override { return {}; }
  ShellOutput capture(const QString&) override {
    ++count;
    std::this_thread::sleep_for(callTime);
    return {};
  }
  void runQuietly(const QString& command) override { capture(command); }
  AttachedOutput attach(const QString& command, const OutputHandler&, double) override {
    return {{}, capture(command)};
  }

  std::atomic<int> count{0};
};

const QStringList installed = {QStringLiteral("8.3"), QStringLiteral("8.2"), QStringLiteral("8.1"),
                               QStringLiteral("8.0")};

double criticalPathSeconds = 0;
std::vector<double> wallSeconds;  // one a switch

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_SwitchOrchestration(benchmark::State& state) {
  const SwitchEnvironment environment{
      installed, QStringLiteral("8.3"), true, {QStringLiteral("8.0")}};
  int callsPerSwitch = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto shell = std::make_shared<SlowShell>();
    const auto files = std::make_shared<TestableFileSystem>();
    for (const QString& version : installed) {
      files->setFile(InternalSwitcher::defaultPoolPath(version),
                     FakeFile::text(QStringLiteral("[www]")));
    }
    const ActiveShell::Override shellGuard(shell);
    const ActiveFileSystem::Override filesGuard(files);
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    InternalSwitcher(environment).performSwitch(QStringLiteral("8.1"));
    wallSeconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    callsPerSwitch = shell->count.load();
  }
  // Each version's stop phase is two calls in a row; everything after it is one call at a time.
  const int afterStops = callsPerSwitch - 2 * static_cast<int>(installed.size());
  criticalPathSeconds = (2 + afterStops) * std::chrono::duration<double>(callTime).count();
  state.counters["calls"] = callsPerSwitch;
  state.counters["critical_path_ms"] = criticalPathSeconds * 1000;
  state.counters["ratio"] = median(wallSeconds) / criticalPathSeconds;
}

BENCHMARK(BM_SwitchOrchestration)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (wallSeconds.empty()) {
    return 0;
  }
  const double wall = median(wallSeconds);
  std::printf("\nThe global switch, median of %zu switches:\n", wallSeconds.size());
  printFigure(QStringLiteral("Switch wall time / critical path (%1 ms / %2 ms)")
                  .arg(wall * 1000, 0, 'f', 0)
                  .arg(criticalPathSeconds * 1000, 0, 'f', 0)
                  .toStdString(),
              wall / criticalPathSeconds, FigureTarget::atMost(1.10, "<= 1.10"));
  benchmark::Shutdown();
  return 0;
}
