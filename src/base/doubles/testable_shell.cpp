/*
 * Answers commands from a table: capture and runQuietly both end in attach, which looks the
 * command up and replays the answer. The lock guards the table and the wait function; attach works
 * on copies of both, so a long wait in one thread does not hold up the others.
 */
#include "base/doubles/testable_shell.h"

#include "base/log.h"
#include "base/test_mode.h"

#include <optional>
#include <thread>
#include <utility>

TestableShell::TestableShell(Expectations expectations)
    : answers(std::move(expectations)),
      sleeper([](std::chrono::nanoseconds wait) { std::this_thread::sleep_for(wait); }) {
}

TestableShell::Expectations TestableShell::expectations() const {
  const std::lock_guard lock(mutex);
  return answers;
}

void TestableShell::setExpectations(Expectations expectations) {
  const std::lock_guard lock(mutex);
  answers = std::move(expectations);
}

void TestableShell::setExpectation(const QString& command, BatchFakeShellOutput answer) {
  const std::lock_guard lock(mutex);
  answers.insert(command, std::move(answer));
}

void TestableShell::setSleeper(Sleeper replacement) {
  const std::lock_guard lock(mutex);
  sleeper = std::move(replacement);
}

QString TestableShell::PATH() const {
  return QStringLiteral("/usr/local/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin");
}

ShellOutput TestableShell::capture(const QString& command) {
  // Neither the empty handler nor the zero time-out has any effect on attach.
  return attach(
             command, [](const QString&, ShellStream) {}, 0)
      .output;
}

void TestableShell::runQuietly(const QString& command) {
  capture(command);
}

AttachedOutput TestableShell::attach(const QString& command, const OutputHandler&, double) {
  // The variable only has to be set; its value, even "0" or empty, does not matter. currentSleeper
  // returns a copy and frees the lock before the three seconds begin.
  if (qEnvironmentVariableIsSet("SLOW_SHELL_MODE")) {
    Log::info(QStringLiteral("[SLOW SHELL] ") + command);
    currentSleeper()(std::chrono::seconds(3));
  }

  // Copies, so that the replay runs without holding the lock.
  std::optional<BatchFakeShellOutput> answer;
  Sleeper sleep;
  {
    const std::lock_guard lock(mutex);
    if (const auto found = answers.constFind(command); found != answers.constEnd()) {
      answer = found.value();
    }
    sleep = sleeper;
  }

  AttachedOutput result;
  if (answer) {
    result.output = answer->replay(isRunningTests(), sleep);
  } else {
    // The rest of the result keeps its default values.
    result.output.err = QStringLiteral("No Expected Output");
  }
  return result;
}

TestableShell::Sleeper TestableShell::currentSleeper() const {
  const std::lock_guard lock(mutex);
  return sleeper;
}
