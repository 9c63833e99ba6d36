#pragma once

#include "platform/administrator_prompt.h"

#include <QString>
#include <QStringList>

// Asks for administrator rights through polkit's pkexec and runs the command line as root with
// /bin/sh. pkexec is started directly with an argument list: the command line is one argument,
// never put into another command line.
//
// pkexec answers a refusal with a status of its own (126, 127), which a command that ran can end
// with too (a shell's "not executable" and "not found"). So the script pkexec runs first prints a
// mark: once it is read, the rights were granted and the status is the command's.
class PkexecAdministratorPrompt : public AdministratorPrompt {
public:
  // pkexec as found on the PATH.
  PkexecAdministratorPrompt();
  // A pkexec of the caller's choice (tests); an empty path is a missing pkexec.
  explicit PkexecAdministratorPrompt(QString pkexecPath);

  std::optional<HomebrewPermissionError::Kind> run(const QString& commandLine) override;

  // pkexec's own answers: 126 when the user dismissed its dialogue, 127 when it was not
  // authorised, could not authenticate or failed otherwise.
  static constexpr int dismissedStatus = 126;
  static constexpr int notAuthorisedStatus = 127;

  // What pkexec is given to run `commandLine` as root, the mark first.
  static QStringList arguments(const QString& commandLine);
  // The first line the script prints as root.
  static constexpr const char* grantedMark = "corvane: administrator rights granted\n";

  // Nothing for a success; whether the command ran decides what a failing status means. `exited`:
  // pkexec ended by itself, with `status`, rather than by a signal.
  static std::optional<HomebrewPermissionError::Kind> outcome(bool ran, bool exited, int status);

private:
  QString pkexec;
};
