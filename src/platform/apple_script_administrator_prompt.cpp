/*
 * Wraps the command in a one-line AppleScript, waits for osascript to end, and reduces every
 * failure to one error kind, with the script's error output going to the log.
 */
#include "platform/apple_script_administrator_prompt.h"

#include "base/log.h"

#include <QProcess>

std::optional<HomebrewPermissionError::Kind> AppleScriptAdministratorPrompt::run(
    const QString& commandLine) {
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(QStringLiteral("/usr/bin/osascript"),
                {QStringLiteral("-e"), appleScriptSource(commandLine)});
  if (!process.waitForStarted()) {
    return HomebrewPermissionError::Kind::applescriptNilError;
  }
  // No time limit: QProcess's default of 30 seconds could run out while the user is still typing
  // the password.
  process.waitForFinished(-1);
  // A cancelled prompt and a failing command both end osascript with an error status.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    Log::error(QStringLiteral("The administrator script did not complete: ") +
               QString::fromUtf8(process.readAllStandardError()).trimmed());
    return HomebrewPermissionError::Kind::applescriptNilError;
  }
  return std::nullopt;
}

QString AppleScriptAdministratorPrompt::appleScriptSource(const QString& commandLine) {
  QString escaped = commandLine;
  // Backslashes go first, or those added for the quotes would be doubled too: a"b becomes a\"b.
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
  return QStringLiteral("do shell script \"") + escaped +
         QStringLiteral("\" with administrator privileges");
}
