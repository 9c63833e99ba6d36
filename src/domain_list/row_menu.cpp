/*
 * Builds the context menu of a row as plain data, with no widget involved. buildRowMenu() picks
 * the site or the proxy menu, and what depends on the application's state comes in through the
 * context. An item carries its action together with the version or editor that action needs, so
 * whoever performs it needs nothing else from the menu. outline() writes the same data as indented
 * text.
 */
#include "domain_list/row_menu.h"

#include "base/text/localization.h"
#include "launchers/application.h"
#include "php/php_installation.h"

namespace {

RowMenuItem separator() {
  return {RowMenuItem::Kind::separator, {}, {}, {}, false, {}, {}, {}};
}

RowMenuItem header(const char* key) {
  return {
      RowMenuItem::Kind::header, localized(QString::fromLatin1(key)), {}, {}, false, {}, {}, {}};
}

// An entry without an action is shown but cannot be chosen. This overload takes finished text; the
// one below takes a localization key.
RowMenuItem action(const QString& title, std::optional<DomainAction> action,
                   const QString& keyEquivalent = QString()) {
  return {RowMenuItem::Kind::entry, title, action, keyEquivalent, false, {}, {}, {}};
}

RowMenuItem action(const char* key, DomainAction what, const QString& keyEquivalent = QString()) {
  return action(localized(QString::fromLatin1(key)), what, keyEquivalent);
}

RowMenuItem toggleSecureItem(bool secured) {
  return action(secured ? "domain_list.unsecure" : "domain_list.secure",
                DomainAction::toggleSecure);
}

void addIsolationSection(RowMenu& menu, const ValetSite& site, const RowMenuContext& context) {
  menu.push_back(header("domain_list.site_isolation"));
  // Without an isolation this stays empty, and an empty optional equals no version, so nothing in
  // the loop below is ticked.
  const std::optional<QString> isolated =
      site.isolatedPhpVersion ? std::optional(site.isolatedPhpVersion->versionNumber.shortText())
                              : std::nullopt;
  RowMenuItem submenu{RowMenuItem::Kind::submenu,
                      localized(QStringLiteral("domain_list.isolate")),
                      {},
                      {},
                      false,
                      {},
                      {},
                      {}};
  // Walked back to front: versions given as 8.1, 8.2 are listed as 8.2, 8.1.
  for (auto version = context.availableVersions.rbegin();
       version != context.availableVersions.rend(); ++version) {
    RowMenuItem entry = action(localized(QStringLiteral("domain_list.always_use_php"), {*version}),
                               DomainAction::isolateSite);
    entry.version = *version;
    if (isolated == *version) {
      // The current isolation shows ticked and cannot be chosen again.
      entry.checked = true;
      entry.action.reset();
    }
    submenu.items.push_back(entry);
  }
  if (isolated) {
    submenu.items.push_back(separator());
    submenu.items.push_back(
        action("domain_list.remove_isolation", DomainAction::removeIsolatedSite));
  }
  // push_back() stores a copy, so the submenu must be complete by now; items added to the local
  // one later would not show.
  menu.push_back(submenu);
  if (isolated) {
    menu.push_back(action(localized(QStringLiteral("domain_list.use_in_terminal"), {*isolated}),
                          DomainAction::useInTerminal));
  }
  menu.push_back(separator());
}

void addIsolationUnavailableSection(RowMenu& menu) {
  menu.push_back(header("domain_list.site_isolation"));
  menu.push_back(
      action(localized(QStringLiteral("domain_list.isolation_unavailable")), std::nullopt));
  menu.push_back(separator());
}

}  // namespace

RowMenu buildSiteMenu(const ValetSite& site, const RowMenuContext& context) {
  RowMenu menu;
  menu.push_back(header("domain_list.system_apps"));
  menu.push_back(
      action("domain_list.open_in_finder", DomainAction::openInFinder, QStringLiteral("F")));
  menu.push_back(
      action("domain_list.open_in_terminal", DomainAction::openInTerminal, QStringLiteral("T")));
  menu.push_back(
      action("domain_list.open_in_browser", DomainAction::openInBrowser, QStringLiteral("B")));
  menu.push_back(separator());
  if (!context.applications.empty()) {
    menu.push_back(separator());
    menu.push_back(header("domain_list.detected_apps"));
    for (const auto& application : context.applications) {
      RowMenuItem entry =
          action(QStringLiteral("Open with ") + application->name(), DomainAction::openWithEditor);
      entry.editor = application;
      menu.push_back(entry);
    }
  }
  menu.push_back(separator());
  if (context.valetCanIsolate) {
    addIsolationSection(menu, site, context);
  } else {
    addIsolationUnavailableSection(menu);
  }
  menu.push_back(header("domain_list.actions"));
  menu.push_back(toggleSecureItem(site.secured));
  // Only a site with an alias path can be unlinked; for others the menu ends with the secure
  // toggle.
  if (site.aliasPath) {
    menu.push_back(action("domain_list.unlink", DomainAction::unlinkSite));
    menu.push_back(separator());
  }
  return menu;
}

RowMenu buildProxyMenu(const ValetProxy& proxy) {
  return {action("domain_list.open_in_browser", DomainAction::openInBrowser, QStringLiteral("B")),
          separator(), toggleSecureItem(proxy.secured),
          action("domain_list.unproxy", DomainAction::removeProxy)};
}

RowMenu buildRowMenu(const DomainEntry& entry, const RowMenuContext& context) {
  if (const auto site = entry.site()) {
    return buildSiteMenu(*site, context);
  }
  // An entry holds either a site or a proxy, so without a site the proxy is there. This relies on
  // entries never being made from a null pointer.
  return buildProxyMenu(*entry.proxy());
}

QString domainActionName(DomainAction action) {
  // Indexed by the enumerator's value, so the names must keep the order of DomainAction. An action
  // added there needs its name at the same place here, or the lookup gives a wrong name or reads
  // past the end.
  static const char* const names[] = {
      "openInFinder",       "openInTerminal", "openInBrowser", "openWithEditor", "isolateSite",
      "removeIsolatedSite", "useInTerminal",  "toggleSecure",  "unlinkSite",     "removeProxy"};
  return QString::fromLatin1(names[static_cast<int>(action)]);
}

// Each item gives one line, and a submenu's items follow it two spaces deeper. A ticked version
// 8.2 titled T at depth 1 has no action left and becomes "  [x] T (disabled) {8.2}".
QString outline(const RowMenu& menu, int depth) {
  QString text;
  const QString indent(depth * 2, QLatin1Char(' '));
  for (const RowMenuItem& item : menu) {
    switch (item.kind) {
      case RowMenuItem::Kind::separator:
        // `continue` goes on to the next item of the loop, skipping the action, key and version
        // parts below.
        text += indent + QStringLiteral("---\n");
        continue;
      case RowMenuItem::Kind::header:
        text += indent + QStringLiteral("# ") + item.title + QLatin1Char('\n');
        continue;
      default:
        break;
    }
    QString line = indent + (item.checked ? QStringLiteral("[x] ") : QString()) + item.title;
    if (item.action) {
      // A submenu has no action either, but it opens its items, so only plain entries are marked
      // disabled.
      line += QStringLiteral(" -> ") + domainActionName(*item.action);
    } else if (item.kind == RowMenuItem::Kind::entry) {
      line += QStringLiteral(" (disabled)");
    }
    if (!item.keyEquivalent.isEmpty()) {
      line += QStringLiteral(" [") + item.keyEquivalent + QLatin1Char(']');
    }
    if (!item.version.isEmpty()) {
      line += QStringLiteral(" {") + item.version + QLatin1Char('}');
    }
    text += line + QLatin1Char('\n');
    if (item.kind == RowMenuItem::Kind::submenu) {
      text += outline(item.items, depth + 1);
    }
  }
  return text;
}
