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

// The checks that guard a PHP set-up against known Homebrew pitfalls: the php alias conflict with
// the outside PHP tap and leftover default PHP-FPM pools.
//
// Operations marked "blocks" run shell commands: background jobs only.
class PhpSetupDiagnostics {
public:
  PhpSetupDiagnostics() = delete;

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
