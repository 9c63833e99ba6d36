#include "menu/main_menu_seams.h"

#include "app/app.h"
#include "app/app_update_checker.h"
#include "app/doctor/warning_manager.h"
#include "app/hotkey/hot_key.h"
#include "app/ui_interfaces/windows_protocol.h"
#include "base/jobs/jobs.h"
#include "base/jobs/orderly_quit.h"
#include "domain_list/domain_list_controller.h"
#include "domain_list/domain_list_window.h"
#include "homebrew/services_manager.h"
#include "php/active_php_installation.h"
#include "valet/valet.h"

namespace {

// The window's reload runs as its own job with the window's busy look; without the window only
// Valet's model is read again, and its sites only when no scan runs already.
void reloadDomainsAfterSwitch() {
  const bool reloadedByWindow = Jobs::onMainThreadAndWait([] {
    DomainListController* list = DomainListController::existing();
    if (list) {
      list->window().reloadDomains();
    }
    return list != nullptr;
  });
  if (reloadedByWindow) {
    return;
  }
  Valet& valet = Valet::shared();
  valet.loadConfiguration();
  if (!valet.isBusy()) {
    valet.reloadSites();
  }
}

void pauseHotkey(bool paused) {
  if (HotKey* hotkey = App::shared().shortcutHotkey()) {
    hotkey->setPaused(paused);
  }
}

// The services model belongs to the main thread and is made there on first use. It lists PHP's
// formula by the linked version, so it is not made at launch, while that is still being read, but
// when the start-up or the menu first needs it.
ServicesManager& servicesModel() {
  return *Jobs::onMainThreadAndWait([] { return &ServicesManager::shared(); });
}

}  // namespace

MainMenuSeams MainMenuSeams::applicationDefaults() {
  MainMenuSeams seams;
  seams.reloadServicesStatus = [] { servicesModel().reloadServicesStatus(); };
  seams.readActiveInstallation = [] { return std::make_shared<const ActivePhpInstallation>(); };
  seams.setHotkeyPaused = &pauseHotkey;
  seams.warningCount = [] { return static_cast<int>(WarningManager::shared().warnings().size()); };
  seams.openDomainList = [] { ActiveWindows::shared()->showDomainList(); };
  seams.openPreferences = [] { ActiveWindows::shared()->showPreferences(); };
  seams.openWarnings = [] { ActiveWindows::shared()->showWarnings(); };
  seams.showOnboarding = [] { ActiveWindows::shared()->showOnboarding(); };
  seams.checkForUpdates = [] {
    Jobs::detach([] { AppUpdateChecker().checkIfNewerVersionIsAvailable(false); });
  };
  seams.reloadDomainData = &reloadDomainsAfterSwitch;
  seams.quit = [] { OrderlyQuit::shared().request(QStringLiteral("quit chosen")); };
  return seams;
}
