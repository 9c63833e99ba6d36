#pragma once

#include "domain_list/domain_actions.h"
#include "domain_list/domain_list_window.h"
#include "windows/cv_window_controller.h"

#include <functional>

class AddProxySheet;
class AddSiteSheet;
class PhpVersionPopover;
#include <memory>
#include <vector>

// The domain list as the application shows it: the window, its row menus and their actions. Made
// on first show and kept for the rest of the process; closing the window only hides it.
class DomainListController : public CVWindowController {
  Q_OBJECT

public:
  explicit DomainListController(
      std::shared_ptr<DelayedCalls> calls = std::make_shared<TimerDelayedCalls>(),
      DomainList::Source source = DomainList::publishedDomains());

  // The one domain list of the process, made on first use.
  static DomainListController& shared();
  // Shows the domain list, making it first when it does not exist yet.
  static DomainListController& show();
  // The list when it was ever made; nothing before the first show.
  static DomainListController* existing();
  // Destroys the list and its window, when it was made: before the application object goes.
  static void release();

  QString windowName() const override { return QStringLiteral("DomainList"); }

  // The user-defaults key the window's frame is kept under from one launch to the next.
  static QString frameKey() { return QStringLiteral("domainListWindow"); }

  DomainListWindow& window() { return *view; }
  DomainActions& actions() { return domainActions; }

  // The applications found at start-up that a site can be opened with.
  std::function<std::vector<std::shared_ptr<const Application>>()> detectedApplications = [] {
    return std::vector<std::shared_ptr<const Application>>{};
  };

  // The global switch the PHP popover's buttons start, and whether one runs now.
  std::function<void(const QString&)> switchToPhpVersion = [](const QString&) {};
  std::function<bool()> switchRunning = [] { return false; };

  // The menu of the entry selected now, from the state at this moment.
  RowMenu menuFor(const DomainEntry& entry) const;

  // The add flow: the chooser, then the folder picker and the add-site sheet, or the add-proxy
  // sheet.
  void showSelectionSheet();
  void showFolderPicker();
  AddSiteSheet* showAddSiteSheet(const QString& folder);
  AddProxySheet* showAddProxySheet();
  // The popover of the PHP cell of a site's row.
  PhpVersionPopover* showPhpPopover(int row);
  // After a link: the search cleared, Valet read again under the busy look, the new site selected
  // and, when asked, secured.
  void linked(const QString& name, bool secure);
  void createProxy(const QString& domain, const QString& subject, bool secure);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void saveFrame() const;
  void restoreFrame();

  DomainList::Source source;
  DomainListWindow* view;
  DomainActions domainActions;
};
