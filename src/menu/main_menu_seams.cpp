#include "menu/main_menu_seams.h"

#include "homebrew/services_manager.h"
#include "php/active_php_installation.h"

#include <QCoreApplication>

MainMenuSeams MainMenuSeams::applicationDefaults() {
  MainMenuSeams seams;
  seams.reloadServicesStatus = [] { ServicesManager::shared().reloadServicesStatus(); };
  seams.readActiveInstallation = [] { return std::make_shared<const ActivePhpInstallation>(); };
  seams.quit = [] { QCoreApplication::quit(); };
  return seams;
}
