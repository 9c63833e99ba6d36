#pragma once

#include "menu/administrator_prompt.h"

#include <QString>

// Asks for administrator rights through polkit's pkexec and runs the command line as root with
// /bin/sh. pkexec is started directly with an argument list: the command line is one argument,
// never put into another command line.
class PkexecAdministratorPrompt : public AdministratorPrompt {
public:
  // pkexec as found on the PATH.
  PkexecAdministratorPrompt();
  // A pkexec of the caller's choice (tests); an empty path is a missing pkexec.
  explicit PkexecAdministratorPrompt(QString pkexecPath);

  std::optional<HomebrewPermissionError::Kind> run(const QString& commandLine) override;

  // pkexec's own answers: 126 when the user dismissed its dialogue, 127 when it was not
  // authorised or could not authenticate.
  static constexpr int dismissedStatus = 126;
  static constexpr int notAuthorisedStatus = 127;

private:
  QString pkexec;
};
