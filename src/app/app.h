#pragma once

#include "launchers/application.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class EnvironmentManager;
class HotKey;
class PhpConfigWatcherOwner;
class WarningManager;

// The state several parts of the application share for the life of the process. Used on the main
// thread only.
//
// The environment checks, the detected applications and the hotkey are filled by the start-up;
// once set, the program never clears the environment checks.
class App {
public:
  // The one instance; the program never releases it. Tests make their own.
  static App& shared();

  App();
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The environment checks of the start-up; set by it before its first run.
  const std::shared_ptr<EnvironmentManager>& environment() const { return environmentValue; }
  void setEnvironment(std::shared_ptr<EnvironmentManager> value);

  // The programs a site can be opened with, found at start-up.
  const std::vector<Application>& detectedApplications() const { return applications; }
  void setDetectedApplications(std::vector<Application> value);

  // The doctor; the same object as WarningManager::shared().
  WarningManager& warnings() const { return warningManager; }

  // The registered global shortcut, or null. Storing another one (or null) releases the one held
  // before, which unregisters it.
  HotKey* shortcutHotkey() const { return hotkey.get(); }
  void setShortcutHotkey(std::unique_ptr<HotKey> value);
  // The field itself, for the loader that leaves it untouched when nothing is stored.
  std::unique_ptr<HotKey>& shortcutHotkeySlot() { return hotkey; }

  // The names of the open managed windows, in the order they opened, each at most once.
  const QStringList& openWindows() const { return windows; }
  // A managed window was shown: remember it and set the activation policy.
  void registerWindow(const QString& name);
  // A managed window is about to close: forget every entry of that name, then set the policy.
  void removeWindow(const QString& name);

  // The ini-file watcher of the active version, made on first use.
  PhpConfigWatcherOwner& watcher();
  // Places the watcher for the active version (or replaces it); see PhpConfigWatcherOwner.
  void updatePhpConfigWatcher(bool forceReload);

  static QString shortVersion();
  static QString bundleVersion();
  // "1.2 (345)".
  static QString version();
  // "x86_64" or "arm64" (what Linux calls "aarch64" reads as "arm64").
  static QString architecture();
  static QString normalizedArchitecture(const QString& machine);

private:
  void updateActivationPolicy() const;

  std::shared_ptr<EnvironmentManager> environmentValue;
  std::vector<Application> applications;
  WarningManager& warningManager;
  std::unique_ptr<HotKey> hotkey;
  QStringList windows;
  std::shared_ptr<PhpConfigWatcherOwner> configWatcher;
};
