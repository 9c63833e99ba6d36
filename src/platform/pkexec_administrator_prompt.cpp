/*
 * Runs one command line as root through pkexec and turns the way it ended into an error kind, or
 * into nothing on success. run() blocks its caller: it starts pkexec with the list from
 * arguments(), waits without a time limit, then looks for the mark at the start of the captured
 * output. Whether the mark was there goes to outcome() with the exit state; outcome() starts no
 * process itself.
 */
#include "platform/pkexec_administrator_prompt.h"

#include "base/log.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

PkexecAdministratorPrompt::PkexecAdministratorPrompt()
    : pkexec(QStandardPaths::findExecutable(QStringLiteral("pkexec"))) {
}

PkexecAdministratorPrompt::PkexecAdministratorPrompt(QString pkexecPath)
    : pkexec(std::move(pkexecPath)) {
}

std::optional<HomebrewPermissionError::Kind> PkexecAdministratorPrompt::run(
    const QString& commandLine) {
  using Kind = HomebrewPermissionError::Kind;
  // findExecutable() returns an empty string when it finds nothing, so this one test serves both
  // constructors.
  if (pkexec.isEmpty()) {
    Log::error(
        QStringLiteral("pkexec was not found, so administrator rights cannot be asked for."));
    return Kind::elevationToolMissing;
  }
  QProcess process;
  // A command that reads standard input gets end of file at once. With the default pipe, which is
  // not closed here, it would wait for ever, and run() with it.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(pkexec, arguments(commandLine));
  if (!process.waitForStarted()) {
    Log::error(QStringLiteral("pkexec could not be started: ") + process.errorString());
    return Kind::elevationToolMissing;
  }
  // The user may take their time with the password dialogue.
  process.waitForFinished(-1);
  QByteArray output = process.readAllStandardOutput();
  const bool ran = output.startsWith(grantedMark);
  if (ran) {
    output.remove(0, static_cast<qsizetype>(qstrlen(grantedMark)));
  }
  // What the commands printed goes where it went before pkexec stood in between.
  std::fwrite(output.constData(), 1, static_cast<size_t>(output.size()), stdout);
  std::fflush(stdout);
  return outcome(ran, process.exitStatus() == QProcess::NormalExit, process.exitCode());
}

// After sh -c and the script, the next argument becomes $0 (the mark) and the one after it $1 (the
// command line). If printf fails, && keeps the command from running; exec replaces the outer
// shell, so the status is the command's own.
QStringList PkexecAdministratorPrompt::arguments(const QString& commandLine) {
  // The mark, then the command line (the script's one argument, never part of its text) in a
  // shell of its own.
  return {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
          QStringLiteral("printf '%s' \"$0\" && exec /bin/sh -c \"$1\""),
          QString::fromLatin1(grantedMark), commandLine};
}

std::optional<HomebrewPermissionError::Kind> PkexecAdministratorPrompt::outcome(bool ran,
                                                                                bool exited,
                                                                                int status) {
  using Kind = HomebrewPermissionError::Kind;
  if (exited && status == 0) {
    return std::nullopt;
  }
  if (ran) {
    Log::error(exited ? QStringLiteral("The administrator script ended with status ") +
                            QString::number(status) + QLatin1Char('.')
                      : QStringLiteral("The administrator script was ended by a signal."));
    return Kind::commandFailed;
  }
  // Reached only without the mark: status 127 is a refusal here, but with the mark it has already
  // become commandFailed above.
  if (exited && (status == dismissedStatus || status == notAuthorisedStatus)) {
    Log::error(QStringLiteral("pkexec did not grant administrator rights (status ") +
               QString::number(status) + QStringLiteral(")."));
    return Kind::elevationRefused;
  }
  Log::error(QStringLiteral("pkexec ended before the administrator script ran (") +
             (exited ? QStringLiteral("status ") + QString::number(status)
                     : QStringLiteral("ended by a signal")) +
             QStringLiteral(")."));
  return Kind::applescriptNilError;
}
