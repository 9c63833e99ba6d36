// Corvane at rest in the end-to-end sandbox: its resident memory 5 seconds after "ready" on its
// first launch (and, for information, on the next one) against the smallest Qt program with a
// tray icon and a menu, and the wake-ups (context switches of all its threads) in 10 idle seconds
// between two ticks of the 60-second refresh, against that program's own event loop over the same
// time. Needs root for the sandbox; elsewhere it says why.

#include "fake_homebrew.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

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

long long residentKilobytes(qint64 pid) {
  return statusValue(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS:");
}

// Voluntary and involuntary context switches of each thread of the process, by thread id.
QMap<QString, long long> contextSwitches(qint64 pid) {
  QMap<QString, long long> counts;
  const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
  for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString status = tasks + QLatin1Char('/') + task + QStringLiteral("/status");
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

struct Rest {
  long long residentKilobytes = 0;
  long long wakeUps = 0;
};

// Starts the program, waits for `readyLine`, then 5 seconds, reads its memory, and counts its
// context switches over the next 10 seconds.
Rest measure(const QString& program, const QByteArray& readyLine) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(environment);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, {});
  QByteArray log;
  while (!log.contains(readyLine) && process.waitForReadyRead(30000)) {
    log += process.readAllStandardOutput();
  }
  Rest rest;
  if (log.contains(readyLine)) {
    std::this_thread::sleep_for(std::chrono::seconds(5));
    rest.residentKilobytes = residentKilobytes(process.processId());
    const auto before = contextSwitches(process.processId());
    std::this_thread::sleep_for(std::chrono::seconds(10));
    rest.wakeUps = switchesBetween(before, contextSwitches(process.processId()));
  }
  process.terminate();
  process.waitForFinished();
  return rest;
}

}  // namespace

int main(int argc, char** argv) {
  FakeHomebrew::enterSandbox({QStringLiteral(CORVANE_EXECUTABLE)});
  QCoreApplication application(argc, argv);
  if (const auto reason = FakeHomebrew::unavailableReason()) {
    std::printf("corvane_bench_idle cannot run here: %s\n", qPrintable(*reason));
    return 0;
  }
  FakeHomebrew::reset();
  const QString executable = FakeHomebrew::reachable(QStringLiteral(CORVANE_EXECUTABLE));
  const auto settle = [] {
    FakeHomebrew::waitForChildrenToEnd(std::chrono::seconds(20));
    FakeHomebrew::endLeftoverProcesses();
  };
  // The first launch, which also shows the onboarding window; then a launch like every later one.
  const Rest corvane = measure(executable, "Corvane is ready to serve!");
  settle();
  const Rest later = measure(executable, "Corvane is ready to serve!");
  settle();
  const Rest floor = measure(QStringLiteral(CORVANE_MINIMAL_TRAY), "ready");
  const auto ofFloor = [&floor](const Rest& rest) {
    return floor.residentKilobytes > 0
               ? static_cast<double>(rest.residentKilobytes) / floor.residentKilobytes
               : 0.0;
  };
  std::printf(
      "resident memory 5 s after ready: Corvane %lld kB, a minimal tray program %lld kB; "
      "ratio %.2f (judged: at most 1.3)\n",
      corvane.residentKilobytes, floor.residentKilobytes, ofFloor(corvane));
  std::printf(
      "for information, a later launch (no onboarding window): Corvane %lld kB; ratio %.2f\n",
      later.residentKilobytes, ofFloor(later));
  std::printf(
      "wake-ups in 10 idle seconds: Corvane %lld, the minimal program's event loop %lld; "
      "beyond it: %lld (judged: 0)\n",
      corvane.wakeUps, floor.wakeUps, corvane.wakeUps - floor.wakeUps);
  return 0;
}
