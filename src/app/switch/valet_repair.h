#pragma once

#include "homebrew/homebrew_formula.h"
#include "php/php_switcher.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class PhpBusyClaim;

// The first-aid repair of a broken Valet set-up: after the user confirms, makes the version of
// Homebrew's plain php formula the linked one and restarts dnsmasq, its PHP-FPM and nginx, then
// reads the linked installation again and says whether that version really is linked.
//
// It unlinks and links versions, so it never runs beside a global switch or another repair: it
// holds the PHP environment's busy state from the confirmation to its end, and one that finds
// that state taken is refused with a log line.
class ValetRepair : public std::enable_shared_from_this<ValetRepair> {
public:
  // What the repair reads and drives. current() is the process's PHP environment, the engine's
  // global switch and Homebrew; tests give their own.
  struct Environment {
    // The linked version (major.minor), nothing when none could be read.
    std::function<std::optional<QString>()> currentVersion;
    // The version the plain php formula stands for.
    std::function<std::optional<QString>()> aliasVersion;
    std::function<QStringList()> availableVersions;
    // The switch to run; background jobs only.
    std::function<std::unique_ptr<PhpSwitcher>()> makeSwitcher;
    // Reads the linked installation anew and keeps it; background jobs only.
    std::function<void()> rereadActiveInstallation;
    // The formula of the linked installation as last read.
    std::function<HomebrewFormula()> linkedPhpFormula;
    // Whether the linked version now is `version`, remembering it when it is; main thread.
    std::function<bool(const QString& version)> validateSwitch;
    // The status menu's own switch, for the done alert's switch-back button; main thread.
    std::function<void(const QString& version)> switchToPhpVersion;

    static Environment current(std::function<void(const QString&)> switchToPhpVersion);
  };

  static std::shared_ptr<ValetRepair> make(Environment environment);

  // The first-aid menu entry (and the switch-failed alert's confirmation). Main thread; returns
  // after the confirmation. The future is ready once the run has ended: at once when nothing is
  // to be done, otherwise after the closing alert (and after a repeat repair or a switch back
  // that the alert started has been started).
  std::future<void> fixMyValet();

  // The restarts after the repair's switch: dnsmasq, then the PHP formula (with sudo when
  // elevated), then nginx (or nginx-full); dnsmasq and nginx always with sudo. Blocks: background
  // jobs only.
  static void restartValetServices(const HomebrewFormula& php);

private:
  explicit ValetRepair(Environment environment);

  bool confirm(const QString& alias) const;
  // The switch and the restarts, in a background job.
  void repair(const QString& alias) const;
  // After the repair, on the main thread: validation and the closing alert.
  void report(const QString& previous, const QString& alias) const;
  void showDoneAlert(const QString& previous, const QString& alias) const;

  const Environment environment;
};
