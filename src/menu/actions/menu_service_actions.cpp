/*
 * Adapts the static Actions functions to the virtual MenuServiceActions interface, so the menu
 * handlers can work with any implementation. No threading is added here: callers must move the
 * blocking chores off the main thread themselves.
 */
#include "menu/actions/menu_service_actions.h"

#include "app/ui_interfaces/url_opener.h"
#include "base/files/active_file_opener.h"
#include "menu/actions/actions.h"

void ActionsMenuServiceActions::restartPhpFpm() {
  Actions::restartPhpFpm();
}

void ActionsMenuServiceActions::restartNginx() {
  Actions::restartNginx();
}

void ActionsMenuServiceActions::restartDnsmasq() {
  Actions::restartDnsmasq();
}

void ActionsMenuServiceActions::stopValetServices() {
  Actions::stopValetServices();
}

std::optional<QUrl> ActionsMenuServiceActions::createPhpInfoPage() {
  const std::optional<QString> page = Actions::createPhpInfoPage();
  if (!page) {
    return std::nullopt;
  }
  // A bare path has no scheme, so fromLocalFile is needed to get a proper file URL that openUrl()
  // can pass on.
  return QUrl::fromLocalFile(*page);
}

void ActionsMenuServiceActions::fixHomebrewPermissions() {
  // A HomebrewPermissionError is not caught here; it passes through to the caller, which turns it
  // into an alert.
  Actions::fixHomebrewPermissions();
}

void ActionsMenuServiceActions::revealPhpIni(const QString& version) {
  Actions::revealPhpIni(version);
}

void ActionsMenuServiceActions::revealPhpConfigFolder() {
  Actions::revealPhpConfigFolder();
}

void ActionsMenuServiceActions::revealFile(const QString& path) {
  ActiveFileOpener::shared()->revealInFileManager(path);
}

void ActionsMenuServiceActions::openUrl(const QUrl& url) {
  ActiveUrlOpener::shared()->open(url);
}
