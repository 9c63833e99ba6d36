#pragma once

#include "app/switch/php_switch_flow_seams.h"
#include "base/settings/preset.h"

#include <QString>

#include <functional>
#include <memory>

class QSystemTrayIcon;

// What the status menu asks of the application core and the windows, each a plain function so
// the application wires its own parts in and tests record the calls. Every function is called on
// the main thread unless it says otherwise; an empty one does nothing, except where it says that
// the menu then uses the standard part. What its switch flow asks for (the quit among it) comes
// with them.
struct MainMenuSeams : PhpSwitchFlowSeams {
  // Pauses (true) or resumes (false) the global hotkey, when one is registered.
  std::function<void(bool paused)> setHotkeyPaused;
  // How many doctor warnings the last evaluation found.
  std::function<int()> warningCount;
  // Reloads every service's status and publishes it. Blocks: called from a background job.
  std::function<void()> reloadServicesStatus;

  // Given the status item once, as the menu is made: the application shows notifications on it
  // where the desktop has no notification service.
  std::function<void(QSystemTrayIcon& statusItem)> statusItemMade;

  std::function<void()> openAbout;
  std::function<void()> openPreferences;
  std::function<void()> openWarnings;
  std::function<void()> openDomainList;
  std::function<void()> showOnboarding;
  std::function<void()> checkForUpdates;

  // Applies a preset (PresetApplier); false when it was not applied (the applier told why).
  // Blocks: called from a background job. Empty: the standard applier.
  std::function<bool(const Preset& preset)> applyPreset;

  // The services model's reload, a fresh ActivePhpInstallation, the windows (ActiveWindows), the
  // update check, the doctor's warning count, the global hotkey's pause, the domain list's
  // reload and quitting the event loop. Main thread (it makes the services model).
  static MainMenuSeams applicationDefaults();
};
