#pragma once

#include "php/ini_file_lookup.h"
#include "php/php_busy_claim.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What applying a preset reads and changes of the PHP set-up: the linked version, its ini files,
// the installed versions and the global switch. The application's is the shared PHP environment
// with the status menu's switch; tests give their own.
class PresetEnvironment {
public:
  virtual ~PresetEnvironment() = default;

  // The linked version as major.minor ("8.1"), or nothing when no version could be read.
  virtual std::optional<QString> currentVersion() const = 0;
  // The linked version's ini files as they are now: a switch replaces them.
  virtual IniFiles currentIniFiles() const = 0;
  // The installed major.minor versions a switch can go to.
  virtual QStringList availablePhpVersions() const = 0;
  // Takes the busy flag for a switch; empty while another switch or the start-up pool repair
  // holds it, and then the preset must not switch.
  virtual PhpBusyClaim claimSwitch() = 0;
  // Switches globally to `version` with the claim taken by claimSwitch (released on every path),
  // and returns once the linked installation has been read anew and the ini-file watchers follow
  // it. Blocks: background jobs only.
  virtual void switchAndWait(const QString& version, PhpBusyClaim claim) = 0;
  // Restarts the linked version's PHP-FPM and returns once that has ended. Blocks.
  virtual void restartPhpFpmAndWait() = 0;

  // The shared PHP environment, the global switch (GlobalSwitch) and Homebrew's services.
  static std::shared_ptr<PresetEnvironment> shared();
};
