#pragma once

#include "base/jobs/active_instance.h"
#include "platform/homebrew_permission_error.h"

#include <QString>

#include <optional>

// Runs one shell command line as root after the desktop has asked the user for an
// administrator's password. Blocks until the command has ended or the prompt was dismissed.
class AdministratorPrompt {
public:
  virtual ~AdministratorPrompt() = default;

  // Nothing when the command ran and succeeded; otherwise why it did not.
  virtual std::optional<HomebrewPermissionError::Kind> run(const QString& commandLine) = 0;
};

// The process-wide prompt: the administrator prompt of AppleScript on macOS, pkexec elsewhere.
class ActiveAdministratorPrompt
    : public ActiveInstance<AdministratorPrompt, ActiveAdministratorPrompt> {
public:
  static std::shared_ptr<AdministratorPrompt> makeDefault();
};
