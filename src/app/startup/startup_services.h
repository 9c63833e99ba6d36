#pragma once

#include "app/startup/environment_manager.h"
#include "app/startup/process_exit.h"
#include "launchers/application.h"

#include <functional>
#include <vector>

// The steps of the start-up that belong to other parts of the application: the shared state,
// the doctor, the hotkey, the counters, the update check and the windows. Each member is one
// step; the application fills in its own when it starts the sequence. A member left as made by
// standard() only logs that it is not wired (performance level), except where noted.
struct StartupServices {
  // Where the Valet probe is recorded (the application's shared state keeps it). Main thread.
  std::function<EnvironmentManager&()> environment;
  // The doctor's evaluation (WarningManager::shared().checkForWarnings()). Blocks; run in a
  // background job nobody waits for.
  std::function<void()> checkForWarnings;
  // Places the ini-file watcher of the active version. Any thread. The standard one keeps a
  // watcher owner of its own.
  std::function<void(bool forceReload)> updatePhpConfigWatcher;
  // Keeps the applications a site can be opened with (App::detectedApplications). Main thread.
  std::function<void(std::vector<Application>)> setDetectedApplications;
  // Registers the stored global hotkey (App::loadGlobalHotkey). Main thread.
  std::function<void()> loadGlobalHotkey;
  // What the 60-second timer runs (the status menu's refreshActiveInstallation). Main thread.
  // The standard one reads the active installation anew unless PHP is busy, then refreshes the
  // icon and the menu.
  std::function<void()> refreshActiveInstallation;
  // Stats::evaluateSponsorMessageShouldBeDisplayed. Main thread.
  std::function<void()> evaluateSponsorMessage;
  // OnboardingWindowController::show, on the first launch. Main thread.
  std::function<void()> showOnboarding;
  // AppUpdateChecker::checkIfNewerVersionIsAvailable, initiated from the background. Blocks;
  // awaited by the sequence.
  std::function<void()> checkForUpdates;
  // Stats::evaluateLastLinkedPhpVersion. Main thread.
  std::function<void()> evaluateLastLinkedPhpVersion;
  // Ends the process from the start-up's alerts (status 1). The standard one ends it at once.
  ProcessExit exitProcess;

  // Every member filled with its standard behaviour.
  static StartupServices standard();
};
