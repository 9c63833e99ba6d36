#pragma once

#include "php/php_busy_claim.h"

#include <QString>

#include <functional>

class PhpEnv;

// The one road of a global version switch, for the status menu's switch and for presets alike:
// the busy claim held throughout, the busy image and the menu's start, the switch through
// Homebrew, the linked installation read anew, the ini-file watchers moved to the new version,
// the claim released, and the menu told that the switch completed (which validates it).
//
// The claim is the same one the start-up pool repair takes, so a switch never runs while the
// repair unlinks and links versions, and the flag is never cleared under another holder.
// Blocks on the switch and on the main thread: background jobs only.
class GlobalSwitch {
public:
  // The pieces of the road that touch the machine; an empty member is the standard one.
  struct Steps {
    // InternalSwitcher().performSwitch.
    std::function<void(const QString& version)> performSwitch;
    // A new ActivePhpInstallation in the environment's currentInstall.
    std::function<void()> readActiveInstallation;
    // ActivePhpConfigWatcher's updatePhpConfigWatcher(false), when there is one.
    std::function<void()> restartWatchers;
  };

  // Works on the process's PHP environment.
  explicit GlobalSwitch(Steps steps = {});
  GlobalSwitch(PhpEnv& environment, Steps steps);

  // Takes the busy flag for a switch; empty (and nothing may switch) while another switch or
  // the start-up pool repair holds it. The menu takes it on the main thread the moment the user
  // chooses, so its periodic refresh stops at once.
  PhpBusyClaim claim() const;

  // Runs the road to `version` (major.minor) with `held`, which must hold the flag. The flag is
  // released on every path, also when a step throws, and before the delegate hears of the
  // completion: the delegate must leave the flag alone. A switch that throws is logged and the
  // road goes on, so the menu still leaves its busy form and validates what the machine shows.
  void switchAndWait(const QString& version, PhpBusyClaim held) const;

  // Takes the claim and runs the road. False, with a warning and nothing done, when the flag was
  // held already.
  bool switchAndWait(const QString& version) const;

private:
  PhpEnv& environment;
  Steps steps;
};
