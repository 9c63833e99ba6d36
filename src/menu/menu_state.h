#pragma once

#include "base/settings/preset.h"
#include "base/text/version_number.h"
#include "php/active_php_installation.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class PhpEnv;
class PhpExtension;
class Preferences;

// Everything the status menu is built from, taken at one moment on the main thread. The layout is
// a pure function of it (StatusMenu::populate), so a menu never mixes two states.
struct MenuState {
  // A switch, a Composer update or a reload holds the PHP environment.
  bool busy = false;

  // The linked installation. Absent version: the installation could not be read.
  std::optional<VersionNumber> activeVersion;
  bool hasErrorState = false;
  std::optional<ActivePhpInstallation::Limits> limits;
  // Every extension line of its ini files, file after file.
  QList<std::shared_ptr<PhpExtension>> extensions;
  // The active Xdebug modes; nothing when no ini file holds "xdebug.mode".
  std::optional<QStringList> xdebugModes;

  // Installed versions, newest first, and each usable one's full version number.
  QStringList availableVersions;
  QStringList incompatibleVersions;
  QHash<QString, VersionNumber> installedVersionNumbers;
  // What Homebrew's plain "php" formula installs; nothing when its package is unknown.
  std::optional<QString> aliasVersion;

  // The display settings (each gates one block of the menu), at their registered defaults.
  bool displayGlobalVersionSwitcher = true;
  bool displayServicesManager = true;
  bool displayValetIntegration = true;
  bool displayPhpConfigFinder = true;
  bool displayComposerToolkit = true;
  bool displayLimitsWidget = true;
  bool displayExtensions = true;
  bool displayPresets = true;
  bool displayMisc = true;
  bool showPhpDoctorSuggestions = true;
  bool fullPhpVersionDynamicIcon = false;

  // The presets of the configuration file; nothing when it has none (or is not loaded yet).
  std::optional<QList<Preset>> presets;
  bool hasRollbackPreset = false;
  // How many doctor warnings the last evaluation found.
  int warningCount = 0;

  // The active version as major.minor, empty without one.
  QString activeShortVersion() const;

  // The current state of `php`, `preferences` and the revert snapshot. Main thread.
  static MenuState capture(const PhpEnv& php, const Preferences& preferences, int warningCount);
};
