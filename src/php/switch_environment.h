#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What a global switch reads about the machine, taken once when the switch is made, so that one
// switch works from one consistent picture even while a scan or a detection replaces the lists.
struct SwitchEnvironment {
  // The installed versions the switch stops first (major.minor).
  QStringList availableVersions;
  // The version Homebrew's plain php formula stands for, when there is one.
  std::optional<QString> aliasVersion;
  // The installed Valet can isolate sites: their versions keep running and its socket follows
  // the switch.
  bool valetSupportsIsolation = false;
  // The major.minor versions isolated sites run on, one entry per site (repeats allowed).
  QStringList isolatedVersions;

  // The state of the process's PHP environment and Valet right now.
  static SwitchEnvironment current();
};
