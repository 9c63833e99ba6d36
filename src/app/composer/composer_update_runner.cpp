/*
 * Runs Composer's global update as one shell command and folds the way it ended into a single
 * result. run() builds the command line, lets the shell pass output to the caller's handler while
 * it waits, and gives the finished process to resultOf(); a ShellError thrown on the way becomes
 * the timed-out outcome instead. description() turns the result into a line for the log.
 */
#include "app/composer/composer_update_runner.h"

#include "base/process/active_shell.h"
#include "base/process/shell_quote.h"

#include <utility>

namespace {

ComposerUpdateResult resultOf(const FinishedProcess& process) {
  ComposerUpdateResult result;
  result.exitCode = process.exitCode;
  result.signal = process.terminationSignal;
  // The order matters: an exit status counts only for a process that was launched and not ended by
  // a signal, so those cases are ruled out first. Signal 15 with status 0 gives signalled, not
  // succeeded.
  if (!process.launched) {
    result.outcome = ComposerUpdateResult::Outcome::notStarted;
  } else if (process.terminationSignal != 0) {
    result.outcome = ComposerUpdateResult::Outcome::signalled;
  } else if (process.exitCode == 0) {
    result.outcome = ComposerUpdateResult::Outcome::succeeded;
  } else {
    // A status that could not be read (-1) counts as the failure it may hide.
    result.outcome = ComposerUpdateResult::Outcome::exitedWithError;
  }
  return result;
}

}  // namespace

QString ComposerUpdateResult::description() const {
  switch (outcome) {
    case Outcome::succeeded:
      return QStringLiteral("Composer's global update has finished.");
    case Outcome::exitedWithError:
      return QStringLiteral("Composer's global update failed with exit status %1.").arg(exitCode);
    case Outcome::signalled:
      return QStringLiteral("Composer's global update was ended by signal %1.").arg(signal);
    case Outcome::notStarted:
      return QStringLiteral("Composer's global update could not be started.");
    case Outcome::timedOut:
      return QStringLiteral("Composer's global update took too long and was stopped.");
  }
  return {};
}

ComposerUpdateRunner::ComposerUpdateRunner(std::chrono::milliseconds timeout)
    : ComposerUpdateRunner(ActiveShell::shared(), timeout) {
}

ComposerUpdateRunner::ComposerUpdateRunner(std::shared_ptr<ShellProtocol> shell,
                                           std::chrono::milliseconds timeout)
    : shell(std::move(shell)), timeout(timeout) {
}

QString ComposerUpdateRunner::command(const QString& composer) {
  // Only the path is quoted, so one with a space stays a single word while the two arguments stay
  // separate.
  return shellQuote(composer) + QStringLiteral(" global update");
}

ComposerUpdateResult ComposerUpdateRunner::run(const QString& composer,
                                               const ShellProtocol::OutputHandler& onOutput) const {
  // The shell takes its limit as fractional seconds: 1500 ms becomes 1.5.
  const double seconds = std::chrono::duration<double>(timeout).count();
  try {
    return resultOf(shell->attach(command(composer), onOutput, seconds).process);
  } catch (const ShellError&) {
    // No finished process exists here, so exitCode and signal keep their defaults, -1 and 0.
    ComposerUpdateResult result;
    result.outcome = ComposerUpdateResult::Outcome::timedOut;
    return result;
  }
}
