#pragma once

#include "domain_list/domain_entry.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class Application;

// What an entry of a row's context menu does; each is one of the domain list's actions.
enum class DomainAction {
  openInFinder,
  openInTerminal,
  openInBrowser,
  openWithEditor,
  isolateSite,
  removeIsolatedSite,
  useInTerminal,
  toggleSecure,
  unlinkSite,
  removeProxy,
};

QString domainActionName(DomainAction action);

// One entry of a row's context menu, as data. An entry without an action is shown disabled; the
// entry carries what its action works on (the version to isolate on, the editor to open with).
struct RowMenuItem {
  enum class Kind { entry, separator, header, submenu };

  Kind kind = Kind::entry;
  QString title;
  std::optional<DomainAction> action;
  // "F", "T", "B": upper case means shift and the command key, as the menu shows it.
  QString keyEquivalent;
  bool checked = false;
  QString version;
  std::shared_ptr<const Application> editor;
  std::vector<RowMenuItem> items;
};

using RowMenu = std::vector<RowMenuItem>;

// The facts a site's menu depends on, read when the menu is built.
struct RowMenuContext {
  std::vector<std::shared_ptr<const Application>> applications;
  bool valetCanIsolate = false;
  // Newest first, as the PHP environment lists them.
  QStringList availableVersions;
};

RowMenu buildSiteMenu(const ValetSite& site, const RowMenuContext& context);
RowMenu buildProxyMenu(const ValetProxy& proxy);
// The menu of the entry selected now: a site's or a proxy's.
RowMenu buildRowMenu(const DomainEntry& entry, const RowMenuContext& context);

// A compact text of the menu, one line an entry, for reading and comparing menus.
QString outline(const RowMenu& menu, int depth = 0);
