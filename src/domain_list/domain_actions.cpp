/*
 * Carries out the row menu's choices on the entry selected in the window. perform() maps a menu
 * item to a method, which reads the selection afresh and returns quietly when the entry is missing
 * or of the wrong kind. Changes made through Valet run under the window's busy look: one function
 * does the work in a background job, a second runs afterwards on the main thread to show the
 * outcome. The target is captured by value, so a selection that moves meanwhile does not change
 * it.
 */
#include "domain_list/domain_actions.h"

#include "app/ui_interfaces/url_opener.h"
#include "base/alerts/alert.h"
#include "base/alerts/better_alert.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/notifications/local_notification.h"
#include "base/platform_dialect.h"
#include "base/process/active_shell.h"
#include "base/process/shell_quote.h"
#include "base/text/localization.h"
#include "domain_list/domain_list_window.h"
#include "launchers/application.h"
#include "php/php_installation.h"
#include "valet/valet.h"
#include "valet/valet_interaction_error.h"
#include "valet/valet_interactor.h"

DomainActions::DomainActions(DomainListWindow& window)
    : openUrl([](const QUrl& url) { ActiveUrlOpener::shared()->open(url); }), window(window) {
}

void DomainActions::perform(const RowMenuItem& item) {
  if (!item.action) {
    return;
  }
  switch (*item.action) {
    case DomainAction::openInFinder:
      return openInFinder();
    case DomainAction::openInTerminal:
      return openInTerminal();
    case DomainAction::openInBrowser:
      return openInBrowser();
    case DomainAction::openWithEditor:
      return openWithEditor(item.editor);
    case DomainAction::isolateSite:
      return isolateSite(item.version);
    case DomainAction::removeIsolatedSite:
      return removeIsolatedSite();
    case DomainAction::useInTerminal:
      return useInTerminal();
    case DomainAction::toggleSecure:
      return toggleSecure();
    case DomainAction::unlinkSite:
      return unlinkSite();
    case DomainAction::removeProxy:
      return removeProxy();
  }
}

namespace {

void showOkAlert(const AlertText& title, const AlertText& subtitle,
                 const AlertText& description = {}) {
  BetterAlert().withInformation(title, subtitle, description).withPrimary("generic.ok").show();
}

// Runs a Valet operation and answers what the alert should show when it failed: the command whose
// effect was not seen, or why the operation was refused before any command ran.
std::optional<QString> failedCommand(const std::function<void()>& operation) {
  // A ValetInteractionError gives its command without a log line; another standard exception is
  // logged, and its message takes the command's place in the alert. Neither is passed on to the
  // job, so the completion tells failure from success by the optional alone.
  try {
    operation();
    return std::nullopt;
  } catch (const ValetInteractionError& error) {
    return error.command;
  } catch (const std::exception& error) {
    Log::error(QStringLiteral("A domain list action failed: ") + QString::fromUtf8(error.what()));
    return QString::fromUtf8(error.what());
  }
}

QString valetTld() {
  const auto config = Valet::shared().config();
  return config ? config->tld : QStringLiteral("test");
}

}  // namespace

void DomainActions::openInBrowser() {
  const auto entry = window.selected();
  if (!entry) {
    return;
  }
  // The alert below is reached only when the entry has no address to open.
  if (const auto url = entry->listable().getListableUrl()) {
    openUrl(*url);
    return;
  }
  showOkAlert("domain_list.alert.invalid_folder_name",
              "domain_list.alert.invalid_folder_name_desc");
}

// Shared by openInFinder and openInTerminal, which differ only in the command they build.
// `command` receives the path already quoted for the shell, so it must not quote it again. A proxy
// has no site, so the call ends without effect.
void DomainActions::runShellForSelectedSite(const std::function<QString(const QString&)>& command) {
  const auto entry = window.selected();
  const auto site = entry ? entry->site() : nullptr;
  if (!site) {
    return;
  }
  if (site->absolutePath.trimmed().isEmpty()) {
    // An empty folder would leave the command in whatever folder the application runs in.
    Log::warning(QStringLiteral("The site ") + site->name +
                 QStringLiteral(" has no folder to open."));
    return;
  }
  const QString line = command(shellQuote(site->absolutePath));
  // The line is copied into the job, so neither the window nor the entry is touched off the main
  // thread.
  Jobs::detach([line] { ActiveShell::shared()->runQuietly(line); });
}

void DomainActions::openInFinder() {
  runShellForSelectedSite(PlatformDialect::openFolderCommand);
}

void DomainActions::openInTerminal() {
  runShellForSelectedSite(PlatformDialect::openTerminalCommand);
}

void DomainActions::openWithEditor(const std::shared_ptr<const Application>& editor) {
  const auto entry = window.selected();
  const auto site = entry ? entry->site() : nullptr;
  if (!editor || !site) {
    return;
  }
  editor->openDirectoryWithFile(site->absolutePath);
}

// For a site named "blog" under "test" the text names "blog.test" and its new state.
void DomainActions::postSecureStatusNotification(const QString& name, bool secured) {
  LocalNotification::send(
      localized(QStringLiteral("domain_list.alerts_status_changed.title")),
      localized(QStringLiteral("domain_list.alerts_status_changed.desc"),
                {name + QLatin1Char('.') + valetTld(),
                 localized(secured ? QStringLiteral("domain_list.alerts_status_secure")
                                   : QStringLiteral("domain_list.alerts_status_unsecure"))}),
      PreferenceName::notifyAboutSecureToggle);
}

void DomainActions::reloadSelectedRow(const DomainEntry& changed) {
  // The operation published a changed copy: the rows are rebuilt from the published lists, and
  // the same entry is selected again so its menu is built anew for the new state.
  window.refreshDomains();
  // Only kind and name are taken from `changed`, so a copy from before the operation is good
  // enough to find the row. If no row matches, nothing is selected here.
  const bool site = changed.site() != nullptr;
  const QString name = changed.listable().getListableName();
  const auto& entries = window.list().entries();
  for (int row = 0; row < entries.size(); ++row) {
    if ((entries[row].site() != nullptr) == site &&
        entries[row].listable().getListableName() == name) {
      window.selectRow(row);
      return;
    }
  }
}

void DomainActions::toggleSecure() {
  const auto entry = window.selected();
  if (!entry) {
    return;
  }
  // Held by shared pointers because run() returns at once and these locals end while the job still
  // works. The job writes the values before the completion reads them, so no lock is needed.
  auto failure = std::make_shared<std::optional<QString>>();
  auto secured = std::make_shared<bool>(false);
  window.busyLook().run(
      [entry = *entry, failure, secured] {
        *failure = failedCommand([&] {
          if (const auto site = entry.site()) {
            *secured = ValetInteractor::shared()->toggleSecureSite(site)->secured;
          } else {
            *secured = ValetInteractor::shared()->toggleSecureProxy(entry.proxy())->secured;
          }
        });
      },
      [this, failure, secured, entry = *entry] {
        // On failure the method stops before the notification and the reload, so the rows are not
        // rebuilt.
        if (*failure) {
          showOkAlert(
              "domain_list.alerts_status_not_changed.title",
              AlertText(QStringLiteral("domain_list.alerts_status_not_changed.desc"), {**failure}));
          return;
        }
        postSecureStatusNotification(entry.listable().getListableName(), *secured);
        reloadSelectedRow(entry);
      });
}

void DomainActions::isolateSite(const QString& version) {
  const auto entry = window.selected();
  const auto site = entry ? entry->site() : nullptr;
  if (!site) {
    return;
  }
  auto failure = std::make_shared<std::optional<QString>>();
  window.busyLook().run(
      [site, version, failure] {
        *failure = failedCommand([&] {
          // An empty version stands for ending the isolation, which is how removeIsolatedSite uses
          // this method; otherwise the site is isolated to the given version.
          if (version.isEmpty()) {
            ValetInteractor::shared()->unisolateSite(site);
          } else {
            ValetInteractor::shared()->isolateSite(site, version);
          }
        });
      },
      [this, failure, site] {
        if (*failure) {
          showOkAlert(
              "domain_list.alerts_isolation_failed.title",
              "domain_list.alerts_isolation_failed.subtitle",
              AlertText(QStringLiteral("domain_list.alerts_isolation_failed.desc"), {**failure}));
          return;
        }
        reloadSelectedRow(DomainEntry(site));
      });
}

void DomainActions::removeIsolatedSite() {
  isolateSite(QString());
}

void DomainActions::useInTerminal() {
  const auto entry = window.selected();
  const auto site = entry ? entry->site() : nullptr;
  if (!site || !site->isolatedPhpVersion) {
    return;
  }
  const VersionNumber& version = site->isolatedPhpVersion->versionNumber;
  const QString dotted = version.shortText();
  // Major and minor run together without a dot: 8 and 3 give "83". The subtitle takes this form
  // first and the dotted one second.
  const QString joined = QString::number(version.major) + QString::number(version.minor);
  showOkAlert(AlertText(QStringLiteral("domain_list.alerts_isolated_php_terminal.title"), {dotted}),
              AlertText(QStringLiteral("domain_list.alerts_isolated_php_terminal.subtitle"),
                        {joined, dotted}),
              "domain_list.alerts_isolated_php_terminal.desc");
}

void DomainActions::unlinkSite() {
  const auto entry = window.selected();
  const auto site = entry ? entry->site() : nullptr;
  if (!site || !site->aliasPath) {
    return;  // a parked site cannot be unlinked
  }
  Alert::confirm(&window, AlertText(QStringLiteral("domain_list.confirm_unlink"), {site->name}),
                 "domain_list.confirm_unlink_desc", "domain_list.unlink", "Cancel",
                 AlertStyle::critical, [this, site] {
                   // Runs only after the user confirms, on the site captured when the question was
                   // asked. refreshValet belongs in the job, before the completion rebuilds the
                   // rows, or they could still show the unlinked site. If unlinkSite throws,
                   // refreshValet is skipped, but the rows are rebuilt all the same.
                   window.busyLook().run(
                       [site] {
                         ValetInteractor::shared()->unlinkSite(site);
                         DomainListWindow::refreshValet();
                       },
                       [this] { window.refreshDomains(); });
                 });
}

void DomainActions::removeProxy() {
  const auto entry = window.selected();
  const auto proxy = entry ? entry->proxy() : nullptr;
  if (!proxy) {
    return;
  }
  Alert::confirm(&window,
                 AlertText(QStringLiteral("domain_list.confirm_unproxy"),
                           {proxy->domain + QLatin1Char('.') + proxy->tld}),
                 "domain_list.confirm_unproxy_desc", "domain_list.unproxy", "Cancel",
                 AlertStyle::critical, [this, proxy] {
                   // Keeps the order of unlinkSite: remove, refresh Valet in the job, then rebuild
                   // the rows on the main thread. reloadSelectedRow is not used, because a removed
                   // proxy leaves no row to select again.
                   window.busyLook().run(
                       [proxy] {
                         ValetInteractor::shared()->removeProxy(proxy);
                         DomainListWindow::refreshValet();
                       },
                       [this] { window.refreshDomains(); });
                 });
}
