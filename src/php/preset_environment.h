#pragma once

#include "php/ini_file_lookup.h"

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
  // Switches globally to `version` and returns once the linked installation has been read anew.
  // Blocks: background jobs only.
  virtual void switchAndWait(const QString& version) = 0;

  // The shared PHP environment and the global switch.
  static std::shared_ptr<PresetEnvironment> shared();
};
