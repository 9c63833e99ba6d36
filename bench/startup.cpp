// From exec to "Corvane is ready to serve!" in the end-to-end sandbox, with a fake brew and valet
// that take 50 ms a call, against the same brew and valet calls run one after another by bash.
// The start-up awaits its slow steps one after another, so it can be no faster than those calls
// in a row; the ratio shows what the application adds (its own start, the checks' short commands,
// reading PHP's files). Needs root for the sandbox's mount namespace; elsewhere it says why.

#include "base/process/shell_quote.h"
#include "fake_homebrew.h"
#include "support/paired_ratios.h"

#include <string>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* callDelay = "0.05";

void prepare() {
  FakeHomebrew::reset();
  // A machine the application has repaired before: no pool repair runs after the start.
  for (const auto& version : FakeHomebrew::versions()) {
    const QString pool = FakeHomebrew::etcPath(version.majorMinor) + QStringLiteral("/php-fpm.d/");
    QFile::rename(pool + QStringLiteral("www.conf"),
                  pool + QStringLiteral("www.conf.disabled-by-corvane"));
  }
  FakeHomebrew::clearCalls();
}

// Starts corvane offscreen and reads its log until it is ready; false when it ended first.
bool startUntilReady() {
  QProcess corvane;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  corvane.setProcessEnvironment(environment);
  corvane.setStandardInputFile(QProcess::nullDevice());
  corvane.start(FakeHomebrew::reachable(QStringLiteral(CORVANE_EXECUTABLE)), {});
  QByteArray log;
  bool ready = false;
  while (!ready && corvane.waitForReadyRead(30000)) {
    log += corvane.readAllStandardOutput();
    ready = log.contains("Corvane is ready to serve!");
  }
  corvane.terminate();
  corvane.waitForFinished();
  FakeHomebrew::waitForChildrenToEnd(std::chrono::seconds(20));
  FakeHomebrew::endLeftoverProcesses();
  return ready;
}

// The brew and valet calls of the last start, as one bash script that runs them in a row.
QString replayScript() {
  QStringList lines;
  for (const auto& call : FakeHomebrew::calls()) {
    QStringList words = {FakeHomebrew::prefix() + QStringLiteral("/bin/") + call.tool};
    for (const auto& argument : call.arguments) {
      words << shellQuote(argument);
    }
    lines << (call.sudo ? QStringLiteral("sudo ") : QString()) + words.join(QLatin1Char(' ')) +
                 QStringLiteral(" >/dev/null 2>&1");
  }
  return lines.join(QLatin1Char('\n'));
}

QString script;
int callCount = 0;

// Each pair replays the calls by bash (the reference), then starts Corvane until it is ready; the
// sandbox is laid anew before each side, outside the timing.
void BM_StartupAgainstBash(benchmark::State& state) {
  PairedRatios::Recorder pairs(state, "startup");
  for (auto _ : state) {
    prepare();
    pairs.reference([] {
      QProcess bash;
      bash.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), script});
      bash.waitForFinished(-1);
    });
    prepare();
    if (!pairs.measured([] { return startUntilReady(); })) {
      return;
    }
  }
}

BENCHMARK(BM_StartupAgainstBash)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  FakeHomebrew::enterSandbox({QStringLiteral(CORVANE_EXECUTABLE)});
  QCoreApplication application(argc, argv);
  if (const auto reason = FakeHomebrew::unavailableReason()) {
    std::printf("corvane_bench_startup cannot run here: %s\n", qPrintable(*reason));
    return 0;
  }
  setenv("CORVANE_FAKE_DELAY", callDelay, 1);
  // One start first, to learn which brew and valet calls the start-up makes.
  prepare();
  if (!startUntilReady()) {
    std::printf("corvane did not become ready\n");
    return 1;
  }
  script = replayScript();
  callCount = static_cast<int>(FakeHomebrew::calls().size());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  printFigure("start-up to ready against its " + std::to_string(callCount) +
                  " brew and valet calls in a row by bash",
              PairedRatios::median("startup"), FigureTarget::atMost(1.15, "<= 1.15"));
  benchmark::Shutdown();
  return 0;
}
