/*
 * Connects the program's service interfaces to their desktop implementations and builds the
 * callback tables that the menu and the startup sequence run on. Installing fills the shared
 * Active slots; the two table builders start from default tables and replace selected entries.
 * Most replaced entries are lambdas that look up their shared object when called, so building a
 * table does little work itself. The menu callbacks read the notification slot back, so
 * installation has to come before the status item is made.
 */
#include "composition/application_setup.h"

#include "app/app.h"
#include "app/app_update_checker.h"
#include "app/doctor/warning_manager.h"
#include "app/hotkey/global_hotkey_loader.h"
#include "app/hotkey/hot_key.h"
#include "app/ui_interfaces/global_hotkey_service.h"
#include "app/ui_interfaces/progress_window.h"
#include "app/ui_interfaces/url_opener.h"
#include "app/ui_interfaces/windows_protocol.h"
#include "app/usage/stats.h"
#include "base/alerts/active_alert_presenter.h"
#include "base/files/active_file_opener.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/notifications/active_notification_poster.h"
#include "composition/application_windows.h"
#include "menu/main_menu.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "platform/desktop_file_opener.h"
#include "platform/desktop_notification_poster.h"
#include "platform/desktop_url_opener.h"
#include "platform/global_hotkey_backend.h"
#include "platform/qt_alert_presenter.h"
#include "windows/about_panel.h"
#include "windows/hotkey_preference_view.h"
#include "windows/terminal_progress_window_presenter.h"

#include <QSystemTrayIcon>
#include <QThreadPool>

void ApplicationSetup::installPlatformServices() {
  // Qt paints antialiased shapes (the welcome window's frames) and converts large pictures on its
  // own thread pool, in bursts while a window is drawn. Its threads would wait 30 seconds for
  // more; a tray program at rest keeps none.
  QThreadPool::globalInstance()->setExpiryTimeout(1000);
  ActiveAlertPresenter::install(std::make_shared<QtAlertPresenter>());
  ActiveNotificationPoster::install(std::make_shared<DesktopNotificationPoster>());
  ActiveFileOpener::install(std::make_shared<DesktopFileOpener>());
  ActiveUrlOpener::install(std::make_shared<DesktopUrlOpener>());
  ActiveProgressWindowPresenter::install(std::make_shared<TerminalProgressWindowPresenter>());
  ActiveGlobalHotkeyService::install(makeGlobalHotkeyService());
  ApplicationWindows::install();
  installShortcutRow();
}

MainMenuSeams ApplicationSetup::menuSeams() {
  MainMenuSeams seams = MainMenuSeams::applicationDefaults();
  seams.openAbout = [] { AboutPanel::present(); };
  seams.statusItemMade = [](QSystemTrayIcon& statusItem) {
    // The slot holds the poster by its interface, and the tray hook needs the concrete desktop
    // class. With another poster installed the cast gives null and the status item is left
    // unconnected.
    if (const auto poster = std::dynamic_pointer_cast<DesktopNotificationPoster>(
            ActiveNotificationPoster::shared())) {
      poster->setTrayMessage(DesktopNotificationPoster::showingOn(&statusItem));
    }
  };
  return seams;
}

StartupServices ApplicationSetup::startupServices() {
  StartupServices services = StartupServices::standard();
  // An environment that is already set is kept, so a second call does not replace the manager
  // others may be using. This also guarantees a non-null pointer for the lambda below, which
  // dereferences it unchecked.
  if (!App::shared().environment()) {
    App::shared().setEnvironment(std::make_shared<EnvironmentManager>());
  }
  services.environment = []() -> EnvironmentManager& { return *App::shared().environment(); };
  services.checkForWarnings = [] { WarningManager::shared().checkForWarnings(); };
  services.updatePhpConfigWatcher = [](bool forceReload) {
    // Hands the watcher update to the main thread, whichever thread startup calls from. The flag
    // is captured by value, so the job does not depend on this call's parameter still existing.
    Jobs::onMainThread([forceReload] { App::shared().updatePhpConfigWatcher(forceReload); });
  };
  services.setDetectedApplications = [](std::vector<Application> applications) {
    App::shared().setDetectedApplications(std::move(applications));
  };
  services.loadGlobalHotkey = [] { GlobalHotkeyLoader::load(App::shared().shortcutHotkeySlot()); };
  services.refreshActiveInstallation = [] {
    // Only a real MainMenu can refresh; with none or another implementation active, the step does
    // nothing. The local shared pointer keeps the menu alive during the call.
    if (const auto menu = std::dynamic_pointer_cast<MainMenu>(ActiveMainMenu::shared())) {
      menu->refreshActiveInstallation();
    }
  };
  services.evaluateSponsorMessage = [] {
    Stats::shared().evaluateSponsorMessageShouldBeDisplayed();
  };
  services.showOnboarding = [] { ActiveWindows::shared()->showOnboarding(); };
  services.checkForUpdates = [] { AppUpdateChecker().checkIfNewerVersionIsAvailable(true); };
  services.evaluateLastLinkedPhpVersion = [] { Stats::shared().evaluateLastLinkedPhpVersion(); };
  return services;
}

void ApplicationSetup::reportMissingTray() {
  // Checks once, at the moment of the call, and only logs: startup is neither stopped nor delayed.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    Log::warning(
        QStringLiteral("No system tray is available yet: Corvane keeps running and its "
                       "status item appears once a tray does."));
  }
}
