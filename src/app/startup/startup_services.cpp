/*
 * Supplies the standard start-up steps: some are placeholders that log their own name, while the
 * environment, the ini watcher, the refresh and the process exit have working behaviour. The
 * environment is one object per process and the watcher owner is shared by the closure, so copies
 * of the struct act on the same objects.
 */
#include "app/startup/startup_services.h"

#include "base/log.h"
#include "php/active_php_installation.h"
#include "php/php_env.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "php/watch/php_config_watcher_owner.h"

#include <memory>

namespace {

std::function<void()> notWired(const char* step) {
  const QString name = QString::fromLatin1(step);
  return
      [name] { Log::performance(QStringLiteral("[STARTUP] Not wired up in this build: ") + name); };
}

void refreshActiveInstallationNow() {
  PhpEnv& environment = PhpEnv::shared();
  // The installation may be in the middle of a relink while PHP is busy, so it is not read now;
  // the next firing of the timer tries again.
  if (environment.isBusy) {
    Log::performance(QStringLiteral("Skipping version refresh due to busy status!"));
    return;
  }
  environment.setCurrentInstall(std::make_shared<const ActivePhpInstallation>());
  ActiveMainMenu::shared()->refreshIcon();
  ActiveMainMenu::shared()->rebuildMenu();
}

}  // namespace

StartupServices StartupServices::standard() {
  StartupServices services;
  services.environment = []() -> EnvironmentManager& {
    static EnvironmentManager* const environment = new EnvironmentManager;  // never released
    return *environment;
  };
  services.checkForWarnings = notWired("checkForWarnings");
  auto watcher = std::make_shared<PhpConfigWatcherOwner>();
  services.updatePhpConfigWatcher = [watcher](bool forceReload) {
    watcher->updatePhpConfigWatcher(forceReload);
  };
  // Wrapped in a lambda because this step takes an argument, which the function from notWired()
  // does not accept.
  services.setDetectedApplications = [](const std::vector<Application>&) {
    notWired("setDetectedApplications")();
  };
  services.loadGlobalHotkey = notWired("loadGlobalHotkey");
  services.refreshActiveInstallation = refreshActiveInstallationNow;
  services.evaluateSponsorMessage = notWired("evaluateSponsorMessage");
  services.showOnboarding = notWired("showOnboarding");
  services.checkForUpdates = notWired("checkForUpdates");
  services.evaluateLastLinkedPhpVersion = notWired("evaluateLastLinkedPhpVersion");
  services.exitProcess = exitProcessNow;
  return services;
}
