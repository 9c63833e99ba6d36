#pragma once

#include "base/jobs/active_instance.h"

#include <QString>

// What the engine asks of the status menu. The menu implements it once it exists; until then,
// and in engine tests, the default does nothing. Every operation returns at once: the menu does
// its work in jobs of its own.
class MainMenuProtocol {
public:
  virtual ~MainMenuProtocol() = default;

  // Shows the busy image in the status item.
  virtual void setBusyImage() = 0;
  // Chooses the status item's image anew from the current state.
  virtual void refreshIcon() = 0;
  // Builds the menu anew from the current state and installs it.
  virtual void rebuildMenu() = 0;
  // Restarts the active version's PHP-FPM service (with sudo when its formula is elevated).
  virtual void restartPhpFpm() = 0;
  // Restarts nginx (or nginx-full) with sudo.
  virtual void restartNginx() = 0;
  // Reads the active installation anew in the background, with the busy image meanwhile, then
  // reloads the services status and refreshes the icon and the menu.
  virtual void reloadCorvaneMenuInBackground() = 0;

  // Stops the active version's PHP-FPM, nginx and dnsmasq, then announces it.
  virtual void stopValetServices() = 0;
  // Restarts dnsmasq, PHP-FPM and nginx in that order, then announces it.
  virtual void restartValetServices() = 0;
  // Restarts dnsmasq with sudo.
  virtual void restartDnsMasq() = 0;
  // Reveals the active version's php.ini (or Homebrew's PHP configuration folder).
  virtual void openActiveConfigFolder() = 0;
  // Reveals Composer's global composer.json.
  virtual void openGlobalComposerFolder() = 0;
  // Reveals Valet's configuration folder.
  virtual void openValetConfigFolder() = 0;
  // Writes the active version's phpinfo page and opens it in the browser.
  virtual void openPhpInfo() = 0;
  // The global shortcut was pressed: opens the status menu as a click on the status item does
  // and brings the application to the front.
  virtual void openMenuFromHotkey() = 0;
};

// The engine without a status menu: nothing to show, nothing to restart from here.
class DetachedMainMenu : public MainMenuProtocol {
public:
  void setBusyImage() override {}
  void refreshIcon() override {}
  void rebuildMenu() override {}
  void restartPhpFpm() override {}
  void restartNginx() override {}
  void reloadCorvaneMenuInBackground() override {}
  void stopValetServices() override {}
  void restartValetServices() override {}
  void restartDnsMasq() override {}
  void openActiveConfigFolder() override {}
  void openGlobalComposerFolder() override {}
  void openValetConfigFolder() override {}
  void openPhpInfo() override {}
  void openMenuFromHotkey() override {}
};

class ActiveMainMenu : public ActiveInstance<MainMenuProtocol, ActiveMainMenu> {
public:
  static std::shared_ptr<MainMenuProtocol> makeDefault() {
    return std::make_shared<DetachedMainMenu>();
  }
};
