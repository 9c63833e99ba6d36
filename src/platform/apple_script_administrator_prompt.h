#pragma once

#include <QtGlobal>

#if defined(Q_OS_MACOS)

#include "menu/administrator_prompt.h"

// Runs the command line with administrator privileges through AppleScript's "do shell script",
// which shows the system's password prompt. osascript is started directly with the script as
// one argument.
class AppleScriptAdministratorPrompt : public AdministratorPrompt {
public:
  std::optional<HomebrewPermissionError::Kind> run(const QString& commandLine) override;
};

#endif
