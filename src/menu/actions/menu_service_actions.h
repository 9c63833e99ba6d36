#pragma once

#include "base/jobs/active_instance.h"

#include <QString>
#include <QUrl>

#include <optional>

// The service, page and folder chores the status menu's entries run: restarts and stops of the
// Homebrew services, the phpinfo page, and revealing files. The blocking ones are called from
// background jobs; the reveals and openUrl from the main thread.
class MenuServiceActions {
public:
  virtual ~MenuServiceActions() = default;

  // Blocking.
  virtual void restartPhpFpm() = 0;
  virtual void restartNginx() = 0;
  virtual void restartDnsmasq() = 0;
  virtual void stopValetServices() = 0;
  // Writes the phpinfo page and gives its file address, or nothing when it could not be made
  // (the implementation has told the user). Blocking.
  virtual std::optional<QUrl> createPhpInfoPage() = 0;
  // Stops the Valet services and gives their Homebrew folders back to the user as root, after
  // the administrator prompt. Throws HomebrewPermissionError when it did not complete. Blocks
  // for the whole prompt.
  virtual void fixHomebrewPermissions() = 0;

  // Main thread.
  virtual void revealPhpIni(const QString& version) = 0;
  virtual void revealPhpConfigFolder() = 0;
  // Shows `path` selected in the file manager.
  virtual void revealFile(const QString& path) = 0;
  virtual void openUrl(const QUrl& url) = 0;
};

// The chores as Actions does them on this machine.
class ActionsMenuServiceActions : public MenuServiceActions {
public:
  void restartPhpFpm() override;
  void restartNginx() override;
  void restartDnsmasq() override;
  void stopValetServices() override;
  std::optional<QUrl> createPhpInfoPage() override;
  void fixHomebrewPermissions() override;
  void revealPhpIni(const QString& version) override;
  void revealPhpConfigFolder() override;
  void revealFile(const QString& path) override;
  void openUrl(const QUrl& url) override;
};

class ActiveMenuServiceActions
    : public ActiveInstance<MenuServiceActions, ActiveMenuServiceActions> {
public:
  static std::shared_ptr<MenuServiceActions> makeDefault() {
    return std::make_shared<ActionsMenuServiceActions>();
  }
};
