#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>

#include <chrono>
#include <functional>
#include <optional>

// The real corvane executable, started in the test's sandbox, with its console log read line by
// line as it comes.
class CorvaneProcess {
public:
  // Runs offscreen, or on the X display given; with the arguments given.
  explicit CorvaneProcess(const QString& display = {}, const QStringList& arguments = {});
  ~CorvaneProcess();
  CorvaneProcess(const CorvaneProcess&) = delete;
  CorvaneProcess& operator=(const CorvaneProcess&) = delete;

  static QString executable();

  // Reads the log until a line equals `line`; false when the process ended or `timeout` passed
  // first.
  bool waitForLine(const QString& line,
                   std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Reads the log until a line starts with `prefix`; the line, or nothing.
  std::optional<QString> waitForLineStartingWith(
      const QString& prefix, std::chrono::milliseconds timeout = std::chrono::seconds(60));

  // The lines read so far.
  const QStringList& lines() const { return log; }
  // The lines whose text starts with "[OK] ", "[FAIL] " or "[ARCH] ".
  QStringList checkLines() const;

  bool running() const;
  qint64 pid() const { return process.processId(); }
  // Waits for the process to end by itself; its exit status, or nothing when it did not end.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Asks the process to end (SIGTERM) and waits for it; the exit status, or nothing when it had
  // to be killed.
  std::optional<int> terminate();
  // Sends `signal` and waits up to `timeout` for the process to end; the exit status (-1 for a
  // crash), or nothing when it had to be killed.
  std::optional<int> endWith(int signal,
                             std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // Whether the process ended as a quit should end it: by itself, with `expected` as its exit
  // status, without "pure virtual method called", a sanitizer's report or a crash on its standard
  // error. `status` is what terminate(), endWith() or waitForExit() returned.
  testing::AssertionResult endedCleanly(std::optional<int> status, int expected = 0);
  // Sends SIGTERM and checks the end as endedCleanly does.
  testing::AssertionResult quits(int signal = SIGTERM, int expected = 0);

  // What the process wrote to its standard error so far.
  const QString& errors() const { return errorOutput; }

private:
  void readAvailable();
  bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  QProcess process;
  QByteArray pending;
  QStringList log;
  QString errorOutput;
};
