/*
 * Puts the brew path, and sudo when asked, before a command and runs it in the shared shell.
 */
#include "homebrew/run_brew.h"

#include "base/paths.h"
#include "base/process/active_shell.h"

QString brewCommandLine(const QString& command, bool sudo) {
  return (sudo ? QStringLiteral("sudo ") : QString()) + Paths::brew() + QLatin1Char(' ') + command;
}

void runBrew(const QString& command, bool sudo) {
  ActiveShell::shared()->runQuietly(brewCommandLine(command, sudo));
}
