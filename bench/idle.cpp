// Corvane at rest in the end-to-end sandbox, under a virtual X server with a tray host, against
// floors that do the same visible work and nothing else (bench/support/tray_floor.cpp):
//   - a later launch against a tray icon whose version text is drawn with the system font;
//   - the first launch, which also shows the welcome window, against that icon and a shown
//     window of the same size with a picture, a heading and four labels.
// The figures are the resident memory and the threads alive 5 seconds after "ready" (the median
// of the runs, which take turns), and the wake-ups (context switches of all threads) in the next
// 10 idle seconds, between two ticks of the 60-second refresh, beyond those of the floor's own
// event loop. The smallest tray program (bench/support/minimal_tray.cpp) is shown for
// information. A program that does not get to "ready" fails the run (exit status 1). Needs root
// for the sandbox; elsewhere it says why.

#include "fake_homebrew.h"
#include "support/paired_ratios.h"
#include "support/tray_display.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr int rounds = 3;
constexpr const char* corvaneReady = "Corvane is ready to serve!";

// A status line of /proc/<pid>/status as a number ("VmRSS:  12345 kB" gives 12345).
long long statusValue(const QString& path, const char* key) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return 0;
  }
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.startsWith(key)) {
      return line.mid(static_cast<qsizetype>(qstrlen(key)))
          .trimmed()
          .split(' ')
          .first()
          .toLongLong();
    }
  }
  return 0;
}

QStringList threadIds(qint64 pid) {
  return QDir(QStringLiteral("/proc/%1/task").arg(pid))
      .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

QString threadName(qint64 pid, const QString& task) {
  QFile comm(QStringLiteral("/proc/%1/task/%2/comm").arg(pid).arg(task));
  return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : QString();
}

// The threads by their names ("QXcbEventQueue", ...); the main thread is "main", and a thread
// that kept the name it inherited from it (the program's file name) is "unnamed".
QStringList threadNames(qint64 pid) {
  const QString inherited = threadName(pid, QString::number(pid));
  QStringList names;
  for (const QString& task : threadIds(pid)) {
    const QString name = threadName(pid, task);
    names << (task == QString::number(pid) ? QStringLiteral("main")
              : name == inherited          ? QStringLiteral("unnamed")
                                           : name);
  }
  return names;
}

// Voluntary and involuntary context switches of each thread of the process, by thread id.
QMap<QString, long long> contextSwitches(qint64 pid) {
  QMap<QString, long long> counts;
  for (const QString& task : threadIds(pid)) {
    const QString status = QStringLiteral("/proc/%1/task/%2/status").arg(pid).arg(task);
    counts.insert(task, statusValue(status, "voluntary_ctxt_switches:") +
                            statusValue(status, "nonvoluntary_ctxt_switches:"));
  }
  return counts;
}

// The switches between two readings: a thread that ended in between is not counted, one that
// started counts whole.
long long switchesBetween(const QMap<QString, long long>& before,
                          const QMap<QString, long long>& after) {
  long long total = 0;
  for (auto it = after.cbegin(); it != after.cend(); ++it) {
    total += it.value() - before.value(it.key(), 0);
  }
  return total;
}

struct Program {
  QString name;  // as printed
  QString path;
  QStringList arguments;
  QByteArray readyLine;
};

struct Rest {
  long long residentKilobytes = 0;
  QStringList threads;
  long long wakeUps = 0;
};

// Why a run failed; main prints it and ends with status 1.
struct RunFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Starts the program on the display, waits for its ready line and 5 seconds, reads its memory
// and threads, and, when asked, counts its context switches over the next 10 seconds. It is
// then asked to end and must end by that: with status 0 or by the signal it was sent.
Rest measure(const Program& program, const QString& display, bool countWakeUps) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.insert(QStringLiteral("DISPLAY"), display);
  process.setProcessEnvironment(environment);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program.path, program.arguments);
  QByteArray log;
  while (!log.contains(program.readyLine) && process.waitForReadyRead(30000)) {
    log += process.readAllStandardOutput();
  }
  if (!log.contains(program.readyLine)) {
    const bool running = process.state() != QProcess::NotRunning;
    process.kill();
    process.waitForFinished();
    throw RunFailed(
        QStringLiteral("%1 did not get to \"%2\" (%3): %4")
            .arg(program.name, QString::fromUtf8(program.readyLine),
                 running ? QStringLiteral("still running after 30 s") : process.errorString(),
                 QString::fromLocal8Bit(process.readAllStandardError().right(2000)))
            .toStdString());
  }
  std::this_thread::sleep_for(std::chrono::seconds(5));
  Rest rest;
  const qint64 pid = process.processId();
  rest.residentKilobytes = statusValue(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS:");
  rest.threads = threadNames(pid);
  if (countWakeUps) {
    const auto before = contextSwitches(pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    rest.wakeUps = switchesBetween(before, contextSwitches(pid));
  }
  process.terminate();
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished();
    throw RunFailed(
        QStringLiteral("%1 did not end within 10 s of SIGTERM").arg(program.name).toStdString());
  }
  const bool endedWell = process.exitStatus() == QProcess::NormalExit
                             ? process.exitCode() == 0
                             : process.exitCode() == SIGTERM;
  if (!endedWell || process.readAllStandardError().contains("Sanitizer")) {
    throw RunFailed(QStringLiteral("%1 ended badly (%2 %3)")
                        .arg(program.name, process.exitStatus() == QProcess::NormalExit
                                               ? QStringLiteral("status")
                                               : QStringLiteral("signal"))
                        .arg(process.exitCode())
                        .toStdString());
  }
  if (rest.residentKilobytes <= 0 || rest.threads.isEmpty()) {
    throw RunFailed(
        QStringLiteral("%1: its memory could not be read").arg(program.name).toStdString());
  }
  return rest;
}

// After Corvane: the sandbox's daemons and helpers are ended before the next program starts.
void settle() {
  FakeHomebrew::waitForChildrenToEnd(std::chrono::seconds(20));
  FakeHomebrew::endLeftoverProcesses();
}

long long medianOf(std::vector<long long> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Figures {
  std::vector<Rest> runs;

  long long residentKilobytes() const {
    std::vector<long long> values;
    for (const Rest& rest : runs) {
      values.push_back(rest.residentKilobytes);
    }
    return medianOf(values);
  }
  long long threadCount() const {
    std::vector<long long> values;
    for (const Rest& rest : runs) {
      values.push_back(rest.threads.size());
    }
    return medianOf(values);
  }
  // The names of the first run's threads, for a reader who wants to know where they come from.
  QString threadNames() const { return runs.front().threads.join(QStringLiteral(", ")); }
  long long wakeUps() const { return runs.front().wakeUps; }
};

void printMemory(const QString& name, const Figures& figures) {
  std::printf("  %-44s %6.1f MB  %2lld threads (%s)\n", qPrintable(name),
              static_cast<double>(figures.residentKilobytes()) / 1024, figures.threadCount(),
              qPrintable(figures.threadNames()));
}

// The ratio of two medians; the floor's figure is never 0 here, measure() saw to that.
double ratio(const Figures& measured, const Figures& floor) {
  return static_cast<double>(measured.residentKilobytes()) /
         static_cast<double>(floor.residentKilobytes());
}

}  // namespace

int main(int argc, char** argv) {
  const QStringList held = {QStringLiteral(CORVANE_EXECUTABLE),
                            QStringLiteral(CORVANE_MINIMAL_TRAY),
                            QStringLiteral(CORVANE_TRAY_FLOOR)};
  FakeHomebrew::enterSandbox(held);
  QCoreApplication application(argc, argv);
  if (const auto reason = FakeHomebrew::unavailableReason()) {
    std::printf("corvane_bench_idle cannot run here: %s\n", qPrintable(*reason));
    return 0;
  }
  if (const auto reason = TrayDisplay::unavailableReason()) {
    std::printf("corvane_bench_idle cannot run here: %s\n", qPrintable(*reason));
    return 0;
  }
  const TrayDisplay display;
  if (display.name().isEmpty()) {
    std::printf("corvane_bench_idle failed: %s\n", qPrintable(display.failure()));
    return 1;
  }
  const auto reachable = [](const char* path) {
    return FakeHomebrew::reachable(QString::fromLocal8Bit(path));
  };
  const Program minimal{
      QStringLiteral("the smallest tray program"), reachable(CORVANE_MINIMAL_TRAY), {}, "ready"};
  const Program trayFloor{QStringLiteral("a tray icon with its version drawn"),
                          reachable(CORVANE_TRAY_FLOOR),
                          {},
                          "ready"};
  const Program welcomeFloor{QStringLiteral("the same and a shown window"),
                             reachable(CORVANE_TRAY_FLOOR),
                             {QStringLiteral("--welcome-window")},
                             "ready"};
  const Program firstLaunch{
      QStringLiteral("Corvane, first launch"), reachable(CORVANE_EXECUTABLE), {}, corvaneReady};
  const Program laterLaunch{
      QStringLiteral("Corvane, later launch"), reachable(CORVANE_EXECUTABLE), {}, corvaneReady};

  Figures minimalRuns, trayRuns, welcomeRuns, firstRuns, laterRuns;
  try {
    for (int round = 0; round < rounds; ++round) {
      const bool countWakeUps = round == 0;
      minimalRuns.runs.push_back(measure(minimal, display.name(), false));
      trayRuns.runs.push_back(measure(trayFloor, display.name(), countWakeUps));
      welcomeRuns.runs.push_back(measure(welcomeFloor, display.name(), countWakeUps));
      // A fresh sandbox makes a first launch; the launch after it is like every later one.
      FakeHomebrew::reset();
      firstRuns.runs.push_back(measure(firstLaunch, display.name(), countWakeUps));
      settle();
      laterRuns.runs.push_back(measure(laterLaunch, display.name(), countWakeUps));
      settle();
    }
  } catch (const RunFailed& failure) {
    settle();
    std::printf("corvane_bench_idle failed: %s\n", failure.what());
    return 1;
  }

  std::printf(
      "resident memory and threads 5 s after ready, under %s with a tray (median of %d "
      "runs):\n",
      qPrintable(display.name()), rounds);
  printMemory(minimal.name + QStringLiteral(" (information)"), minimalRuns);
  printMemory(trayFloor.name, trayRuns);
  printMemory(welcomeFloor.name, welcomeRuns);
  printMemory(firstLaunch.name, firstRuns);
  printMemory(laterLaunch.name, laterRuns);
  printFigure("later launch against the tray icon with its version", ratio(laterRuns, trayRuns),
              FigureTarget::atMost(1.12, "<= 1.12"));
  printFigure("first launch against the same and a shown window", ratio(firstRuns, welcomeRuns),
              FigureTarget::atMost(1.16, "<= 1.16"));
  printFigure("threads of a later launch at rest", static_cast<double>(laterRuns.threadCount()),
              FigureTarget::atMost(4, "<= 4"));
  printFigure("threads of the first launch at rest", static_cast<double>(firstRuns.threadCount()),
              FigureTarget::atMost(4, "<= 4"));
  std::printf(
      "wake-ups in 10 idle seconds: later launch %lld, first launch %lld; the floors' "
      "event loops %lld and %lld\n",
      laterRuns.wakeUps(), firstRuns.wakeUps(), trayRuns.wakeUps(), welcomeRuns.wakeUps());
  printFigure("wake-ups of a later launch beyond its floor's event loop",
              static_cast<double>(laterRuns.wakeUps() - trayRuns.wakeUps()),
              FigureTarget::atMost(0, "<= 0"));
  printFigure("wake-ups of the first launch beyond its floor's event loop",
              static_cast<double>(firstRuns.wakeUps() - welcomeRuns.wakeUps()),
              FigureTarget::atMost(0, "<= 0"));
  return 0;
}
