#pragma once

#include "base/settings/preset.h"
#include "php/global_switch.h"

#include <QString>

#include <functional>
#include <memory>

class ActivePhpInstallation;
class QSystemTrayIcon;

// What the status menu asks of the application core and the windows, each a plain function so
// the application wires its own parts in and tests record the calls. Every function is called on
// the main thread unless it says otherwise; an empty one does nothing, except where it says that
// the menu then uses the standard part.
struct MainMenuSeams {
  // Pauses (true) or resumes (false) the global hotkey, when one is registered.
  std::function<void(bool paused)> setHotkeyPaused;
  // How many doctor warnings the last evaluation found.
  std::function<int()> warningCount;
  // Reloads every service's status and publishes it. Blocks: called from a background job.
  std::function<void()> reloadServicesStatus;
  // Reads the linked installation anew (short processes on the calling thread).
  std::function<std::shared_ptr<const ActivePhpInstallation>()> readActiveInstallation;

  // Given the status item once, as the menu is made: the application shows notifications on it
  // where the desktop has no notification service.
  std::function<void(QSystemTrayIcon& statusItem)> statusItemMade;

  std::function<void()> openAbout;
  std::function<void()> openPreferences;
  std::function<void()> openWarnings;
  std::function<void()> openDomainList;
  std::function<void()> showOnboarding;
  std::function<void()> checkForUpdates;
  std::function<void()> quit;

  // The global switch's machine steps. An empty performSwitch is InternalSwitcher's and an empty
  // restartWatchers moves the ini-file watchers; the linked installation is always read anew
  // through readActiveInstallation.
  GlobalSwitch::Steps switchSteps;
  // After a switch: the domain list reloads its data when its window was made, otherwise Valet's
  // configuration and sites are read anew. Blocks: called from a background job. Empty: nothing.
  std::function<void()> reloadDomainData;
  // Whether "valet --version" reports Composer platform issues. Blocks: called from a background
  // job. Empty: Valet's own check.
  std::function<bool()> hasPlatformIssues;
  // Shows the PHP-FPM alert when the linked version's PHP-FPM is not set up for Valet. Empty: the
  // active installation's own check.
  std::function<void()> checkPhpFpm;
  // Starts Composer's global update (ComposerWindow) and returns at once; false, with the
  // missing-Composer alert shown, when no Composer executable was found: then `done` is never
  // called. Empty: the standard ComposerWindow.
  std::function<bool(bool notify, std::function<void(bool succeeded)> done)> updateGlobalComposer;
  // The first-aid repair (ValetRepair); it switches back through `switchToPhpVersion`. Empty: the
  // standard repair.
  std::function<void(std::function<void(const QString& version)> switchToPhpVersion)> fixMyValet;
  // Applies a preset (PresetApplier); false when it was not applied (the applier told why).
  // Blocks: called from a background job. Empty: the standard applier.
  std::function<bool(const Preset& preset)> applyPreset;

  // The services model's reload, a fresh ActivePhpInstallation, the windows (ActiveWindows), the
  // update check, the doctor's warning count, the global hotkey's pause, the domain list's
  // reload and quitting the event loop. Main thread (it makes the services model).
  static MainMenuSeams applicationDefaults();
};
