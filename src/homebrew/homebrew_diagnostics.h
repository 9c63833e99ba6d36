#pragma once

#include "homebrew/homebrew_package.h"
#include "php/php_env.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <vector>

// The global switch's per-version steps that the start-up pool repair reuses, and the versions
// a switch to a given version keeps running (that version and those of isolated sites). Each may
// be called from several jobs at once.
struct PoolRepairSwitcher {
  std::function<QStringList(const QString& primaryVersion)> getVersionsToBeHandled;
  std::function<void(const QString& version)> disableDefaultPhpFpmPool;
  std::function<void(const QString& version)> stopPhpVersion;
  std::function<void(const QString& version, bool primary)> startPhpVersion;

  // The steps of a switcher object (the application's InternalSwitcher), kept alive by them.
  template <class Switcher>
  static PoolRepairSwitcher of(std::shared_ptr<Switcher> switcher) {
    return {
        [switcher](const QString& version) { return switcher->getVersionsToBeHandled(version); },
        [switcher](const QString& version) { switcher->disableDefaultPhpFpmPool(version); },
        [switcher](const QString& version) { switcher->stopPhpVersion(version); },
        [switcher](const QString& version, bool primary) {
          switcher->startPhpVersion(version, primary);
        },
    };
  }
};

// Facts about the user's Homebrew installation that the start-up, the services model and the
// menu's nginx actions need, and the checks that guard a PHP set-up against known Homebrew
// pitfalls: the php alias conflict with the outside PHP tap and leftover default PHP-FPM pools.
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

  // Blocks. Whether the outside tap "quellmoor/php" makes the plain php formula stand for another
  // version than Homebrew core's does while both versions are installed.
  static bool checkForPhpAliasConflict();
  // The same against core's php package as read (none: not read) and the available versions.
  static bool checkForPhpAliasConflict(const std::shared_ptr<const HomebrewPackage>& corePackage,
                                       const QStringList& availableVersions);
  // Main thread. Tells the user about the conflict.
  static void presentPhpAliasConflictAlert();

  // Main thread; returns before any repair has run. For every version that must run (the linked
  // one and those of isolated sites) whose default pool "php-fpm.d/www.conf" is still there,
  // starts one job that moves the file aside and restarts the version (linking it again when it
  // is the linked one). The jobs hold the environment's busy flag between them, so they never
  // unlink and link while a switch runs; when the flag is held already, nothing is repaired.
  // The futures end with the jobs; the application need not keep them.
  static std::vector<std::future<void>> checkForPhpFpmPoolConflicts(
      const PoolRepairSwitcher& switcher, PhpEnv& environment = PhpEnv::shared());

  static QString defaultPoolPath(const QString& version);
};
