#pragma once

#include "base/process/shell_protocol.h"

#include <QString>

#include <chrono>
#include <memory>

// How one run of Composer's global update ended. Only a normal exit with status 0 is a success:
// an exit with another status, an end by a signal, a shell that could not start and a run that
// outlived its time-out all fail.
struct ComposerUpdateResult {
  enum class Outcome { succeeded, exitedWithError, signalled, notStarted, timedOut };

  Outcome outcome = Outcome::notStarted;
  int exitCode = -1;
  int signal = 0;

  bool succeeded() const { return outcome == Outcome::succeeded; }
  // One line for the log that says how the run ended.
  QString description() const;
};

// Runs "<composer> global update" through the shell and streams its output as it arrives.
class ComposerUpdateRunner {
public:
  static constexpr std::chrono::milliseconds defaultTimeout{std::chrono::seconds(300)};

  // Runs through the process's active shell.
  explicit ComposerUpdateRunner(std::chrono::milliseconds timeout = defaultTimeout);
  ComposerUpdateRunner(std::shared_ptr<ShellProtocol> shell, std::chrono::milliseconds timeout);

  // The command line, the executable's path quoted as one word.
  static QString command(const QString& composer);

  // Hands every chunk of either stream to `onOutput` on the calling thread as it arrives, in
  // arrival order. When the time-out strikes, the whole process group of the command is ended
  // before this returns. Blocks until then: background jobs only.
  ComposerUpdateResult run(const QString& composer,
                           const ShellProtocol::OutputHandler& onOutput) const;

private:
  std::shared_ptr<ShellProtocol> shell;
  std::chrono::milliseconds timeout;
};
