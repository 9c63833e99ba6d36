#pragma once

#include <QString>

#include <functional>

// One thing the machine must have before the application loads anything. The texts are already
// localised (and filled in) when the check is made.
struct EnvironmentCheck {
  // The test; true means the check failed. Blocks on shell commands or the disk: background jobs
  // only.
  std::function<bool()> command;
  // How the console names the check after "[OK] " or "[FAIL] ".
  QString name;
  QString titleText;
  QString subtitleText;
  QString descriptionText;
  // The alert's quit button, shown only when requiresAppRestart is set.
  QString buttonText;
  // The failure cannot be fixed while the application runs: its alert ends the process.
  bool requiresAppRestart = false;
};
