#pragma once

#include "platform/administrator_prompt.h"

#include <QString>

// Runs the command line with administrator privileges through AppleScript's "do shell script",
// which shows the system's password prompt. osascript is started directly with the script as
// one argument. Only macOS picks it; it builds everywhere so that its script is tested everywhere.
class AppleScriptAdministratorPrompt : public AdministratorPrompt {
public:
  std::optional<HomebrewPermissionError::Kind> run(const QString& commandLine) override;

  // The AppleScript that runs `commandLine` with administrator privileges.
  static QString appleScriptSource(const QString& commandLine);
};
