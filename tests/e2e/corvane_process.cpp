/*
 * Starts the executable as a child process and collects its output without an event loop. The
 * waiting methods go through waitUntil(), which reads what has arrived, tests a condition and
 * waits a little more until the condition holds, the process has ended or the time is up. Complete
 * lines of standard output go into the log, while standard error is kept whole for endedCleanly(),
 * which judges the status that an earlier wait returned.
 */
#include "corvane_process.h"

#include "fake_homebrew.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

#include <algorithm>
#include <string>

#include <signal.h>

CorvaneProcess::CorvaneProcess(const QString& display, const QStringList& arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (display.isEmpty()) {
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  } else {
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
  }
  // The child would otherwise inherit the desktop's session bus and could talk to services outside
  // the test.
  environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  // A read from standard input meets the end of the file at once instead of waiting for the
  // terminal of the test run.
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(executable(), arguments);
  process.waitForStarted();
}

// A test that stops halfway leaves no process behind, and the wait makes sure it is gone before
// the next one starts.
CorvaneProcess::~CorvaneProcess() {
  if (running()) {
    process.kill();
    process.waitForFinished();
  }
}

QString CorvaneProcess::executable() {
  return FakeHomebrew::reachable(QStringLiteral(CORVANE_EXECUTABLE));
}

// A read can end in the middle of a line, so the rest stays in pending: "ab\ncd" adds "ab" to the
// log and keeps "cd" until its newline arrives.
void CorvaneProcess::readAvailable() {
  errorOutput += QString::fromUtf8(process.readAllStandardError());
  pending += process.readAllStandardOutput();
  qsizetype end = 0;
  while ((end = pending.indexOf('\n')) >= 0) {
    log << QString::fromUtf8(pending.left(end));
    pending.remove(0, end + 1);
  }
}

bool CorvaneProcess::waitUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
  const QDeadlineTimer deadline(timeout);
  readAvailable();
  while (!done()) {
    if (deadline.hasExpired()) {
      return false;
    }
    // The process may have written its last lines just before it ended, so they are read once more
    // before the condition decides.
    if (!running()) {
      readAvailable();
      return done();
    }
    // This wait is also where QProcess notices new output and the process's end. Short slices
    // bring the loop back to the deadline and to conditions that do not depend on output.
    process.waitForReadyRead(50);
    readAvailable();
  }
  return true;
}

bool CorvaneProcess::waitForLine(const QString& line, std::chrono::milliseconds timeout) {
  return waitUntil([this, &line] { return log.contains(line); }, timeout);
}

std::optional<QString> CorvaneProcess::waitForLineStartingWith(const QString& prefix,
                                                               std::chrono::milliseconds timeout) {
  std::optional<QString> found;
  waitUntil(
      [this, &prefix, &found] {
        // The search starts at the beginning of the log, so a line read by an earlier wait is
        // found as well.
        for (const auto& line : log) {
          if (line.startsWith(prefix)) {
            found = line;
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

QStringList CorvaneProcess::checkLines() const {
  QStringList checks;
  for (const auto& line : log) {
    if (line.startsWith(QLatin1String("[OK] ")) || line.startsWith(QLatin1String("[FAIL] ")) ||
        line.startsWith(QLatin1String("[ARCH] "))) {
      checks << line;
    }
  }
  return checks;
}

std::optional<int> CorvaneProcess::waitForExit(std::chrono::milliseconds timeout) {
  waitUntil([this] { return !running(); }, timeout);
  if (running()) {
    return std::nullopt;
  }
  readAvailable();
  return process.exitStatus() == QProcess::NormalExit ? std::optional<int>(process.exitCode())
                                                      : std::optional<int>(-1);
}

bool CorvaneProcess::running() const {
  return process.state() != QProcess::NotRunning;
}

std::optional<int> CorvaneProcess::terminate() {
  return endWith(SIGTERM);
}

// A process that has already ended gets no signal, and its status is returned as it stands.
std::optional<int> CorvaneProcess::endWith(int signal, std::chrono::milliseconds timeout) {
  if (running()) {
    ::kill(static_cast<pid_t>(process.processId()), signal);
    if (!waitUntil([this] { return !running(); }, timeout)) {
      process.kill();
      process.waitForFinished();
      readAvailable();
      return std::nullopt;
    }
  }
  readAvailable();
  return process.exitStatus() == QProcess::NormalExit ? std::optional<int>(process.exitCode())
                                                      : std::optional<int>(-1);
}

testing::AssertionResult CorvaneProcess::endedCleanly(std::optional<int> status, int expected) {
  readAvailable();
  // The log is cut to its last 15 lines: with 40 lines it starts at index 25, with 6 the maximum
  // keeps the start at 0.
  const auto failure = [this](const std::string& what) {
    return testing::AssertionFailure() << what << "\n--- standard error:\n"
                                       << errorOutput.toStdString() << "--- log (last lines):\n"
                                       << log.mid(std::max<qsizetype>(0, log.size() - 15))
                                              .join(QLatin1Char('\n'))
                                              .toStdString();
  };
  if (!status) {
    return failure("it did not end and was killed");
  }
  if (*status != expected) {
    return failure("it ended with status " + std::to_string(*status) + " (-1: a crash), not " +
                   std::to_string(expected));
  }
  // The right status is not enough: a sanitizer can report an error and still let the process end
  // with 0, so standard error is searched too.
  for (const char* report : {"pure virtual method called", "Sanitizer",
                             "runtime error:", "Segmentation fault", "terminate called"}) {
    if (errorOutput.contains(QLatin1String(report))) {
      return failure(std::string("its standard error holds \"") + report + "\"");
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult CorvaneProcess::quits(int signal, int expected) {
  return endedCleanly(endWith(signal), expected);
}
