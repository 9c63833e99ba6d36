#include "menu/main_menu_seams.h"

#include "homebrew/services_manager.h"
#include "php/active_php_installation.h"

#include <QCoreApplication>

MainMenuSeams MainMenuSeams::applicationDefaults() {
  MainMenuSeams seams;
  // The model is made here, on the main thread, before any job reloads it.
  ServicesManager* services = &ServicesManager::shared();
  seams.reloadServicesStatus = [services] { services->reloadServicesStatus(); };
  seams.readActiveInstallation = [] { return std::make_shared<const ActivePhpInstallation>(); };
  seams.quit = [] { QCoreApplication::quit(); };
  return seams;
}
