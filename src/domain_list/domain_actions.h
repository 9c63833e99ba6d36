#pragma once

#include "domain_list/row_menu.h"

#include <QUrl>

#include <functional>

class DomainListWindow;

// The domain list's actions on the selected row: the openers, HTTPS, isolation, unlinking and
// removing a proxy. Each takes the entry selected when it runs; Valet's work runs in background
// jobs under the list's busy look, and the outcome is reported on the main thread.
class DomainActions {
public:
  explicit DomainActions(DomainListWindow& window);

  // Runs the action of a row menu's entry with what the entry carries.
  void perform(const RowMenuItem& item);

  void openInBrowser();
  void openInFinder();
  void openInTerminal();
  void openWithEditor(const std::shared_ptr<const Application>& editor);
  void toggleSecure();
  void isolateSite(const QString& version);
  void removeIsolatedSite();
  void useInTerminal();
  void unlinkSite();
  void removeProxy();

  // Where addresses go; the application's opener (the desktop's browser) by default.
  std::function<void(const QUrl&)> openUrl;

private:
  void runShellForSelectedSite(const std::function<QString(const QString&)>& command);
  void postSecureStatusNotification(const QString& name, bool secured);
  // Publishes the changed entry in the list and selects its row again. A site and a proxy may
  // share a name, so the row is found by kind and name.
  void reloadSelectedRow(const DomainEntry& changed);

  DomainListWindow& window;
};
