// corvane:// commands sent while an alert of one of them is open, as a script in a loop sends
// them: each a batch of distinct URLs, its first asking for the domain list, a menu action, an
// installed version or one that is not installed. The main thread's time for 16,000 such batches
// against that for 2,000 should grow no faster than their number (8 times as many); each
// request waits once, and its look-up takes the same time however many wait.

#include "app/instance/inter_app.h"
#include "base/doubles/testable_file_system.h"
#include "base/doubles/testable_shell.h"
#include "base/files/active_file_system.h"
#include "base/log.h"
#include "base/process/active_shell.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/in_memory_user_defaults.h"

#include "support/paired_ratios.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

#include <memory>

namespace {

const QStringList installed{QStringLiteral("8.2"), QStringLiteral("8.1")};

QStringList batch(int index) {
  const QString n = QString::number(index);
  const QString second = QStringLiteral("corvane://list/") + n;
  switch (index % 4) {
    case 0:
      return {QStringLiteral("corvane://list/") + n, second};
    case 1:
      return {QStringLiteral("corvane://services/restart/nginx/") + n, second};
    case 2:
      return {QStringLiteral("corvane://switch/php/") + n + QStringLiteral("/8.1"), second};
    default:
      return {QStringLiteral("corvane://switch/php/9.") + n, second};
  }
}

// Sends `count` batches behind an open alert; the alert is never shown, as no event loop runs.
bool sendBehindAnAlert(const std::vector<QStringList>& batches) {
  InterApp handler([] { return installed; });
  handler.markReady();
  handler.handle(QStringList{QStringLiteral("corvane://switch/php/5.6")});
  for (const QStringList& urls : batches) {
    handler.handle(urls);
  }
  return true;
}

std::vector<QStringList> batches(int count) {
  std::vector<QStringList> made;
  made.reserve(count);
  for (int index = 0; index < count; ++index) {
    made.push_back(batch(index));
  }
  return made;
}

void BM_SixteenThousandAgainstTwoThousandInTurn(benchmark::State& state) {
  const std::vector<QStringList> few = batches(2000);
  const std::vector<QStringList> many = batches(16000);
  PairedRatios::run(
      state, "linear", [&] { sendBehindAnAlert(few); }, [&] { return sendBehindAnAlert(many); });
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  Log::shared().setVerbosity(Log::Verbosity::error);
  // The preferences are read once, from none of the machine's files.
  ActiveUserDefaults::Override defaults{std::make_shared<InMemoryUserDefaults>()};
  ActiveShell::Override shell{std::make_shared<TestableShell>()};
  ActiveFileSystem::Override files{std::make_shared<TestableFileSystem>()};
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("BM_SixteenThousandAgainstTwoThousandInTurn",
                               BM_SixteenThousandAgainstTwoThousandInTurn)
      ->UseRealTime()
      ->MinTime(1.0)
      ->Repetitions(5)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\ncorvane:// commands behind an open alert, median of the pairs:\n");
  printFigure("16,000 batches / 2,000 batches", PairedRatios::median("linear"),
              FigureTarget::atMost(10.0, "<= 10"));
  benchmark::Shutdown();
  return 0;
}
