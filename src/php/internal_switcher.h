#pragma once

#include "php/php_switcher.h"
#include "php/switch_environment.h"

#include <QString>
#include <QStringList>

// The global switch through Homebrew: every available version is unlinked and its PHP-FPM
// service stopped, all at once; then the chosen version is linked and started (and Valet's
// socket pointed at it), the versions of isolated sites are started, and nginx is restarted.
//
// Nothing is judged by its exit status: a step that fails leaves the machine as the command left
// it and the switch goes on. Make one per switch; making one only takes the environment's
// picture. Every operation blocks on its commands: background jobs only.
class InternalSwitcher : public PhpSwitcher {
public:
  // Works from the PHP environment and Valet as they are now.
  InternalSwitcher();
  // Works from the picture given (tests, benchmarks).
  explicit InternalSwitcher(SwitchEnvironment environment);

  void performSwitch(const QString& version) override;

  // The versions whose PHP-FPM must run after a switch to `version`: that version first, then
  // each version an isolated site uses (when Valet can isolate), every version once.
  QStringList getVersionsToBeHandled(const QString& version) const;

  // Moves the version's default pool "www.conf" aside (replacing an older moved-aside copy), so
  // that its PHP-FPM listens only on Valet's socket. A failure is logged.
  void disableDefaultPhpFpmPool(const QString& version) const;
  // Unlinks the version's formula and stops its service.
  void stopPhpVersion(const QString& version) const;
  // Starts the version's service; the primary version is linked first and, when Valet can
  // isolate, gets Valet's socket.
  void startPhpVersion(const QString& version, bool primary) const;

  static QString defaultPoolPath(const QString& version);
  static QString disabledPoolPath(const QString& version);
  // The socket one version's PHP-FPM listens on, and the one Valet's nginx uses.
  static QString versionSocketPath(const QString& version);
  static QString valetSocketPath();

private:
  QString formulaOf(const QString& version) const;
  void linkValetSocket(const QString& version) const;

  const SwitchEnvironment environment;
};
