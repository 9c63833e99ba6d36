#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

// The output of one command: standard output and standard error, each decoded as UTF-8.
struct ShellOutput {
  QString out;
  QString err;

  bool operator==(const ShellOutput&) const = default;
};

enum class ShellStream { stdOut, stdErr, stdIn };

class ShellError : public std::runtime_error {
public:
  enum Kind { timedOut };

  explicit ShellError(Kind kind) : std::runtime_error("The command timed out."), kind(kind) {}

  Kind kind;
};

// What is left of a child after it ended: how it ended, for the callers that read exit codes.
struct FinishedProcess {
  bool launched = false;  // false when the child could not be started, or never was (doubles)
  int exitCode = -1;      // the exit status, or -1 when it did not exit normally
  int terminationSignal = 0;

  bool succeeded() const { return launched && exitCode == 0; }
};

struct AttachedOutput {
  FinishedProcess process;
  ShellOutput output;
};

// Every outside command line runs through this interface. The operations block the calling
// thread until the command has ended, so they belong in background jobs, never on the main thread.
class ShellProtocol {
public:
  using OutputHandler = std::function<void(const QString& chunk, ShellStream stream)>;

  virtual ~ShellProtocol() = default;

  // The PATH of the user's login shell, as probed once.
  virtual QString PATH() const = 0;

  // Runs the command line and returns both streams; the exit status is not looked at.
  virtual ShellOutput capture(const QString& command) = 0;

  // The same as capture, the output dropped.
  virtual void runQuietly(const QString& command) = 0;

  // Runs the command line, hands each chunk of output to `didReceiveOutput` on the calling thread
  // as it arrives, and throws ShellError(timedOut) when it runs longer than `withTimeout` seconds.
  virtual AttachedOutput attach(const QString& command, const OutputHandler& didReceiveOutput,
                                double withTimeout) = 0;
};
