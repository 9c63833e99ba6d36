#include "app/app.h"

#include "app/hotkey/hot_key.h"

#include "app/doctor/warning_manager.h"
#include "app/ui_interfaces/activation_policy.h"
#include "base/machine_architecture.h"
#include "base/text/build_info.h"
#include "php/watch/active_php_config_watcher.h"
#include "php/watch/php_config_watcher_owner.h"

#include <utility>

App& App::shared() {
  static App* const instance = new App;  // lives until the process ends
  return *instance;
}

App::App() : warningManager(WarningManager::shared()) {
}

App::~App() = default;

void App::setEnvironment(std::shared_ptr<EnvironmentManager> value) {
  environmentValue = std::move(value);
}

void App::setDetectedApplications(std::vector<Application> value) {
  applications = std::move(value);
}

void App::setShortcutHotkey(std::unique_ptr<HotKey> value) {
  // The previous one is released here, after the new one is in place, as assigning does.
  hotkey = std::move(value);
}

void App::registerWindow(const QString& name) {
  if (!windows.contains(name)) {
    windows.append(name);
  }
  updateActivationPolicy();
}

void App::removeWindow(const QString& name) {
  windows.removeAll(name);
  updateActivationPolicy();
}

void App::updateActivationPolicy() const {
  ActiveActivationPolicy::shared()->setRegular(!windows.isEmpty());
}

PhpConfigWatcherOwner& App::watcher() {
  if (!configWatcher) {
    // The switch moves the watchers to the new version through the same owner.
    configWatcher = std::make_shared<PhpConfigWatcherOwner>();
    ActivePhpConfigWatcher::install(configWatcher);
  }
  return *configWatcher;
}

void App::updatePhpConfigWatcher(bool forceReload) {
  watcher().updatePhpConfigWatcher(forceReload);
}

QString App::shortVersion() {
  return QString::fromLatin1(BuildInfo::shortVersion);
}

QString App::bundleVersion() {
  return QString::fromLatin1(BuildInfo::bundleVersion);
}

QString App::version() {
  return shortVersion() + QStringLiteral(" (") + bundleVersion() + QStringLiteral(")");
}

QString App::architecture() {
  return normalizedArchitecture(machineArchitecture());
}

QString App::normalizedArchitecture(const QString& machine) {
  // Linux names Apple silicon and other 64-bit ARM machines "aarch64"; the rest of the program
  // (and the start-up log) knows them as "arm64".
  if (machine == QLatin1String("aarch64")) {
    return QStringLiteral("arm64");
  }
  return machine;
}
