#pragma once

#include <QString>
#include <QStringList>

// Facts about the user's Homebrew installation that the start-up, the services model and the
// menu's nginx actions need. The checks of a PHP set-up are PhpSetupDiagnostics.
//
// Operations marked "blocks" run shell commands: background jobs only.
class HomebrewDiagnostics {
public:
  HomebrewDiagnostics() = delete;

  // The installed taps as "brew tap" last listed them, one per entry; empty until the first load.
  static QStringList installedTaps();
  // Blocks. Lists the taps anew and replaces installedTaps whole.
  static void loadInstalledTaps();

  // Whether the maker's cask tap "ardenholt/cask" is installed, as installedTaps said at the first
  // read; fixed from then on for the life of the process.
  static bool customCaskInstalled();

  // Blocks. Whether Homebrew's services information of `service` cannot be read with sudo:
  // true unless the answer decodes as a list of service entries (an empty list counts as read).
  static bool cannotLoadService(const QString& service);

  // Whether the prefix's nginx is linked from the "nginx-full" formula, so every nginx service
  // command must name "nginx-full". Decided at the first read and fixed from then on; safe to
  // read from any thread.
  static bool usesNginxFullFormula();
  // Whether the symbolic link at `linkPath` names, as stored, a path through a "nginx-full"
  // folder. False when there is no link there or it cannot be read.
  static bool linkPointsIntoNginxFull(const QString& linkPath);
};
