#pragma once

#include <QString>

#include <functional>
#include <memory>

class ActivePhpInstallation;

// What the status menu asks of the application core and the windows, each a plain function so
// the application wires its own parts in and tests record the calls. Every function is called on
// the main thread unless it says otherwise; an empty one does nothing.
struct MainMenuSeams {
  // Pauses (true) or resumes (false) the global hotkey, when one is registered.
  std::function<void(bool paused)> setHotkeyPaused;
  // How many doctor warnings the last evaluation found.
  std::function<int()> warningCount;
  // Reloads every service's status and publishes it. Blocks: called from a background job.
  std::function<void()> reloadServicesStatus;
  // Reads the linked installation anew (short processes on the calling thread).
  std::function<std::shared_ptr<const ActivePhpInstallation>()> readActiveInstallation;

  std::function<void()> openAbout;
  std::function<void()> openPreferences;
  std::function<void()> openWarnings;
  std::function<void()> openDomainList;
  std::function<void()> showOnboarding;
  std::function<void()> checkForUpdates;
  std::function<void()> quit;

  // The services model's reload, a fresh ActivePhpInstallation, and quitting the event loop;
  // the windows and the warnings are left for the application to give. Main thread (it makes
  // the services model).
  static MainMenuSeams applicationDefaults();
};
