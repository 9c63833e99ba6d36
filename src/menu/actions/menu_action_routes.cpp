/*
 * Binds menu actions to handlers and settles where the work of each one runs. install() fills the
 * dispatcher group by group; later a chosen entry calls its handler, which runs a window seam,
 * starts a job on the service chores or calls the menu. Blocking chores leave the calling thread
 * through Jobs or MainMenu::runAsync, while the reveals run directly in the handler.
 */
#include "menu/actions/menu_action_routes.h"

#include "base/alerts/better_alert.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/notifications/local_notification.h"
#include "base/paths.h"
#include "base/text/localization.h"
#include "menu/actions/menu_configuration_routes.h"
#include "menu/actions/menu_dispatcher.h"
#include "menu/actions/menu_service_actions.h"
#include "menu/main_menu.h"
#include "menu/main_menu_seams.h"
#include "php/php_env.h"
#include "platform/homebrew_permission_error.h"

#include <QPointer>

#include <functional>
#include <utility>

namespace {

using Handler = MenuDispatcher::Handler;

// Asked for at each use and not stored when the routes are installed, so a handler works with the
// instance that is active when its entry is chosen.
std::shared_ptr<MenuServiceActions> actions() {
  return ActiveMenuServiceActions::shared();
}

// Copies the seam, so the handler stays usable after the seams object is gone. An unset seam is an
// empty std::function, and calling that would throw std::bad_function_call, hence the check.
Handler calling(const std::function<void()>& seam) {
  return [seam](const MenuPayload&) {
    if (seam) {
      seam();
    }
  };
}

Handler inBackground(void (MenuServiceActions::*chore)()) {
  return [chore](const MenuPayload&) {
    // The instance is fetched in the handler, before the job starts, and the captured shared
    // pointer keeps it alive until the chore returns. Calling through ->* is still a virtual call,
    // so the active instance's override runs.
    Jobs::detach([chore, service = actions()] { (service.get()->*chore)(); });
  };
}

// Keeps the bare pointer, so the text must outlive the handler, as string literals do. It is
// simply appended to the home path and therefore needs its leading slash: with a home of
// "/home/user", "/.config/valet" reveals "/home/user/.config/valet".
Handler revealing(const char* underHome) {
  return [underHome](const MenuPayload&) {
    actions()->revealFile(Paths::homePath() + QString::fromLatin1(underHome));
  };
}

// The chores run one after another in one job; the notification follows from the main thread.
Handler thenNotifying(std::function<void(MenuServiceActions&)> chores, const char* title,
                      const char* body) {
  // The title and body stay untranslated pointers until the notification is sent, so a handler
  // installed once uses the localization in force at that moment. They too must outlive the
  // handler.
  return [chores = std::move(chores), title, body](const MenuPayload&) {
    Jobs::run([chores, service = actions()] { chores(*service); }, Jobs::noReceiver,
              [title, body](JobOutcome<void> done) {
                // A job that failed sends nothing, so the user is not told that services were
                // restarted or stopped when the chores broke off.
                if (!done.succeeded()) {
                  return;
                }
                LocalNotification::send(localized(QString::fromLatin1(title)),
                                        localized(QString::fromLatin1(body)),
                                        PreferenceName::notifyAboutServices);
              });
  };
}

// Rethrows the stored exception, since an exception_ptr gives no other access to its type. The
// specific error is caught first because it carries its own alert texts; any other std::exception
// is logged without an alert.
void showHomebrewPermissionError(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const HomebrewPermissionError& error) {
    BetterAlert()
        .withInformation(error.alertTitleKey(), error.alertDescriptionKey())
        .withPrimary("generic.ok")
        .show();
  } catch (const std::exception& error) {
    Log::error(QStringLiteral("The Homebrew permission repair stopped: ") +
               QString::fromLocal8Bit(error.what()));
  }
}

// Without an installation there is nothing to reveal.
void openActiveConfigFolder(const PhpEnv& php) {
  const auto installation = php.currentInstall();
  // The error state is tested before the version, so a broken installation leads to the folder of
  // all PHP configurations even when its version is known.
  if (installation && installation->hasErrorState()) {
    actions()->revealPhpConfigFolder();
  } else if (installation && installation->version()) {
    actions()->revealPhpIni(installation->version()->shortText());
  } else {
    Log::warning(QStringLiteral("No active PHP installation, so no configuration to reveal."));
  }
}

// The page is written in a job of its own, so the busy image shows only while it is started.
void openPhpInfo(MainMenu& menu) {
  menu.runAsync(
      [] {
        Jobs::run([service = actions()] { return service->createPhpInfoPage(); }, Jobs::noReceiver,
                  [service = actions()](JobOutcome<std::optional<QUrl>> page) {
                    // A failed job and a page that could not be made both end up as the same empty
                    // value, so only a page that was written is opened. Nothing is reported here
                    // because createPhpInfoPage() tells the user itself when it returns nothing.
                    if (const auto url = page.valueOr(std::nullopt)) {
                      service->openUrl(*url);
                    }
                  });
      },
      {}, {}, {MainMenu::AsyncBehaviour::setsBusyUI});
}

void routeWindows(MenuDispatcher& routes, const MainMenuSeams& seams) {
  routes.route(MenuAction::openAbout, calling(seams.openAbout));
  routes.route(MenuAction::openPrefs, calling(seams.openPreferences));
  routes.route(MenuAction::openWarnings, calling(seams.openWarnings));
  routes.route(MenuAction::openDomainList, calling(seams.openDomainList));
  routes.route(MenuAction::checkForUpdates, calling(seams.checkForUpdates));
  routes.route(MenuAction::terminateApp, calling(seams.quit));
  routes.route(MenuAction::showWelcomeTour, [show = seams.showOnboarding](const MenuPayload&) {
    if (show) {
      // The tour is passed through Jobs::onMainThread, whereas the other window seams are called
      // in place.
      Jobs::onMainThread(show);
    }
  });
}

void routeServices(MenuDispatcher& routes) {
  // Each single restart is a job of its own and sends no notification, unlike the combined restart
  // and the stop below.
  routes.route(MenuAction::restartPhpFpm, inBackground(&MenuServiceActions::restartPhpFpm));
  routes.route(MenuAction::restartNginx, inBackground(&MenuServiceActions::restartNginx));
  routes.route(MenuAction::restartDnsMasq, inBackground(&MenuServiceActions::restartDnsmasq));
  routes.route(MenuAction::restartValetServices,
               thenNotifying(
                   [](MenuServiceActions& service) {
                     // The calls block, so this order holds: nginx restarts last, after the
                     // PHP-FPM that it hands PHP requests to.
                     service.restartDnsmasq();
                     service.restartPhpFpm();
                     service.restartNginx();
                   },
                   "notification.services_restarted", "notification.services_restarted_desc"));
  routes.route(
      MenuAction::stopValetServices,
      thenNotifying([](MenuServiceActions& service) { service.stopValetServices(); },
                    "notification.services_stopped", "notification.services_stopped_desc"));
}

void routeFolders(MenuDispatcher& routes, MainMenu& menu, PhpEnv& php) {
  routes.route(MenuAction::openValetConfigFolder, revealing("/.config/valet"));
  routes.route(MenuAction::openCorvaneConfigurationFile, revealing("/.config/corvane"));
  routes.route(MenuAction::openGlobalComposerFolder, revealing("/.composer/composer.json"));
  routes.route(MenuAction::openActiveConfigFolder,
               [&php](const MenuPayload&) { openActiveConfigFolder(php); });
  // A QPointer becomes null when its object is destroyed, so choosing the entry after the menu is
  // gone does nothing instead of using a dangling pointer.
  routes.route(MenuAction::openPhpInfo, [target = QPointer<MainMenu>(&menu)](const MenuPayload&) {
    if (target) {
      openPhpInfo(*target);
    }
  });
}

// Confirmed first; the repair blocks in its administrator prompt with the menu busy, and its
// outcome is told once the installation, icon and menu are up to date again.
void fixHomebrewPermissions(MainMenu& menu) {
  const int answer = BetterAlert()
                         .withInformation("alert.fix_homebrew_permissions.title",
                                          "alert.fix_homebrew_permissions.subtitle",
                                          "alert.fix_homebrew_permissions.desc")
                         .withPrimary("alert.fix_homebrew_permissions.ok")
                         .withSecondary("alert.fix_homebrew_permissions.cancel")
                         .show();
  // Only the first button goes on; any other response returns before a job is started, so nothing
  // has been changed by then.
  if (answer != ModalResponse::firstButton) {
    return;
  }
  using Behaviour = MainMenu::AsyncBehaviour;
  // The arguments are the work, the callback for success, the callback for failure and the
  // behaviours. A prompt that did not complete makes the work throw, and that exception is what
  // showHomebrewPermissionError() receives.
  menu.runAsync([] { actions()->fixHomebrewPermissions(); },
                [] {
                  BetterAlert()
                      .withInformation("alert.fix_homebrew_permissions_done.title",
                                       "alert.fix_homebrew_permissions_done.subtitle",
                                       "alert.fix_homebrew_permissions_done.desc")
                      .withPrimary("generic.ok")
                      .show();
                },
                &showHomebrewPermissionError,
                {Behaviour::setsBusyUI, Behaviour::reloadsPhpInstallation,
                 Behaviour::updatesMenuBarContents, Behaviour::broadcastServicesUpdate});
}

void routeMenu(MenuDispatcher& routes, MainMenu& menu) {
  const QPointer<MainMenu> target(&menu);
  routes.route(MenuAction::switchToPhpVersion, [target](const MenuPayload& payload) {
    // get_if gives null when the payload holds another alternative, such as the monostate of an
    // entry without data. The choice is then ignored, where std::get would throw.
    const auto* chosen = std::get_if<PhpVersionPayload>(&payload);
    if (target && chosen) {
      target->switchToPhpVersion(chosen->version);
    }
  });
  routes.route(MenuAction::fixMyValet, [target](const MenuPayload&) {
    if (target) {
      target->fixMyValet();
    }
  });
  routes.route(MenuAction::fixHomebrewPermissions, [target](const MenuPayload&) {
    if (target) {
      fixHomebrewPermissions(*target);
    }
  });
  routes.route(MenuAction::updateGlobalComposerDependencies, [target](const MenuPayload&) {
    if (target) {
      target->startComposerUpdate(true, [](bool) {});
    }
  });
  routes.route(MenuAction::showIncompatiblePhpVersionsAlert, [target](const MenuPayload&) {
    if (target) {
      target->showIncompatiblePhpVersionsAlert();
    }
  });
  routes.route(MenuAction::reloadCorvaneMenuInForeground, [target](const MenuPayload&) {
    if (target) {
      target->reloadCorvaneMenuInForeground();
    }
  });
}

}  // namespace

// The seams need to live only for this call, since the handlers copy the functions they use. The
// PhpEnv is captured by reference, here and in MenuConfigurationRoutes, so it must outlive every
// call to those handlers. The menu may go earlier, because it is held through a QPointer.
void MenuActionRoutes::install(MenuDispatcher& routes, MainMenu& menu, PhpEnv& php,
                               const MainMenuSeams& seams) {
  routeWindows(routes, seams);
  routeServices(routes);
  routeFolders(routes, menu, php);
  routeMenu(routes, menu);
  MenuConfigurationRoutes::install(routes, menu, php, seams);
}
