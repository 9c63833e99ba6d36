#include "platform/pkexec_administrator_prompt.h"

#include "base/log.h"

#include <QProcess>
#include <QStandardPaths>

PkexecAdministratorPrompt::PkexecAdministratorPrompt()
    : pkexec(QStandardPaths::findExecutable(QStringLiteral("pkexec"))) {
}

PkexecAdministratorPrompt::PkexecAdministratorPrompt(QString pkexecPath)
    : pkexec(std::move(pkexecPath)) {
}

std::optional<HomebrewPermissionError::Kind> PkexecAdministratorPrompt::run(
    const QString& commandLine) {
  using Kind = HomebrewPermissionError::Kind;
  if (pkexec.isEmpty()) {
    Log::error(
        QStringLiteral("pkexec was not found, so administrator rights cannot be asked for."));
    return Kind::elevationToolMissing;
  }
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(pkexec, {QStringLiteral("/bin/sh"), QStringLiteral("-c"), commandLine});
  if (!process.waitForStarted()) {
    Log::error(QStringLiteral("pkexec could not be started: ") + process.errorString());
    return Kind::elevationToolMissing;
  }
  // The user may take their time with the password dialogue.
  process.waitForFinished(-1);
  if (process.exitStatus() != QProcess::NormalExit) {
    return Kind::applescriptNilError;
  }
  switch (process.exitCode()) {
    case 0:
      return std::nullopt;
    case dismissedStatus:
    case notAuthorisedStatus:
      Log::error(QStringLiteral("pkexec did not grant administrator rights."));
      return Kind::elevationRefused;
    default:
      break;
  }
  Log::error(QStringLiteral("The administrator script ended with status ") +
             QString::number(process.exitCode()) + QLatin1Char('.'));
  return Kind::applescriptNilError;
}
