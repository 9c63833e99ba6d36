#pragma once

#include "base/doubles/batch_fake_shell_output.h"
#include "base/process/shell_protocol.h"

#include <QHash>
#include <QString>

#include <mutex>

// The in-memory shell: answers each command line from canned output and runs nothing. A command
// line is looked up by its exact text; one without an answer yields the error text
// "No Expected Output". Safe to use from several threads, also while the answers are replaced.
class TestableShell : public ShellProtocol {
public:
  using Expectations = QHash<QString, BatchFakeShellOutput>;
  using Sleeper = BatchFakeShellOutput::Sleeper;

  explicit TestableShell(Expectations expectations = {});

  Expectations expectations() const;
  void setExpectations(Expectations expectations);
  void setExpectation(const QString& command, BatchFakeShellOutput answer);

  // Replaces the real wait (the slow-shell pause and the items' delays); for tests.
  void setSleeper(Sleeper sleeper);

  QString PATH() const override;
  ShellOutput capture(const QString& command) override;
  void runQuietly(const QString& command) override;
  // The handler is never called and the time-out is not used; the process was never started.
  AttachedOutput attach(const QString& command, const OutputHandler& didReceiveOutput,
                        double withTimeout) override;

private:
  Sleeper currentSleeper() const;

  mutable std::mutex mutex;
  Expectations answers;
  Sleeper sleeper;
};
