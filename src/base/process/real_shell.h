#pragma once

#include "base/process/child_process.h"
#include "base/process/shell_protocol.h"

#include <QString>

#include <chrono>
#include <functional>
#include <mutex>

// Runs every command line through a login shell that starts without the user's start-up files,
// with Homebrew's bin folder first on the PATH and the user's own exports applied first.
//
// The exports travel to the child in its environment, never in its command line, where every
// local user could read them in the process list; the shell evaluates them before the command,
// so they expand exactly as they would in a profile.
class RealShell : public ShellProtocol {
public:
  static constexpr const char* exportsVariable = "CORVANE_USER_EXPORTS";
  using Sleep = std::function<void(std::chrono::milliseconds)>;

  RealShell(QString launchPath, QString PATH);

  QString launchPath() const;
  void setLaunchPath(const QString& path);
  QString PATH() const override;
  void setPATH(const QString& path);
  QString exports() const;
  // The user's export statements, joined by "&&"; empty for none.
  void setExports(const QString& statements);

  // The child for one command line, configured but not started.
  ChildProcess buildProcess(const QString& command) const;

  ShellOutput capture(const QString& command) override;
  void runQuietly(const QString& command) override;
  AttachedOutput attach(const QString& command, const OutputHandler& didReceiveOutput,
                        double withTimeout) override;

  // The PATH of the user's interactive login shell, trailing newline and all; empty when the
  // shell cannot be run or does not answer in time.
  static QString probeLoginShellPath();

  // How the slow-mode pause before capture waits (a test records it instead of sleeping).
  void setSlowModeSleep(Sleep sleep);

private:
  void pauseWhenSlow(const QString& command) const;

  mutable std::mutex mutex;
  QString launchPathValue;
  QString pathValue;
  QString exportsValue;
  Sleep slowModeSleep;
};
