/*
 * Fills a dispatcher with one closure per menu action. install() first registers logging
 * placeholders, then passes the dispatcher through four route functions for windows, services,
 * folders and the menu itself. The small factories above them build the closures, which do their
 * work only when an action is chosen. Service chores go through the shared service object, looked
 * up at that moment, and the slower ones run as jobs.
 */
#include "menu/menu_action_routes.h"

#include "app/local_notification.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/text/localization.h"
#include "menu/main_menu.h"
#include "menu/main_menu_seams.h"
#include "menu/menu_dispatcher.h"
#include "menu/menu_service_actions.h"
#include "php/php_env.h"
#include "php/php_extension.h"

#include <QPointer>

#include <functional>
#include <utility>

namespace {

using Handler = MenuDispatcher::Handler;

// Called when a handler runs, not when it is registered, so a handler uses whatever object is
// shared at that time. Jobs capture the returned pointer, which keeps the object alive until they
// are done with it.
std::shared_ptr<MenuServiceActions> actions() {
  return ActiveMenuServiceActions::shared();
}

// Tries the payload alternatives in turn. One without a branch here gives an empty string, as does
// an extension payload whose pointer is null.
QString payloadText(const MenuPayload& payload) {
  if (const auto* version = std::get_if<PhpVersionPayload>(&payload)) {
    return version->version;
  }
  if (const auto* mode = std::get_if<XdebugModePayload>(&payload)) {
    return mode->mode;
  }
  if (const auto* extension = std::get_if<ExtensionPayload>(&payload)) {
    return extension->extension ? extension->extension->name() : QString();
  }
  if (const auto* preset = std::get_if<PresetPayload>(&payload)) {
    return preset->preset.name;
  }
  return {};
}

// Choosing switchToPhpVersion with the version "8.2" logs "The menu action switchToPhpVersion
// (8.2) is not available in this build."; with an empty payload text the parentheses are left out.
Handler notYetBuilt(MenuAction action) {
  return [action](const MenuPayload& payload) {
    const QString object = payloadText(payload);
    Log::info(QStringLiteral("The menu action ") + menuActionName(action) +
              (object.isEmpty() ? QString() : QStringLiteral(" (") + object + QLatin1Char(')')) +
              QStringLiteral(" is not available in this build."));
  };
}

// The closure owns a copy of the function, so the seam passed in need not outlive it. Calling an
// empty std::function throws std::bad_function_call, hence the check; an unset seam makes the
// action do nothing.
Handler calling(const std::function<void()>& seam) {
  return [seam](const MenuPayload&) {
    if (seam) {
      seam();
    }
  };
}

// The service is looked up while the job is being created, so the job keeps that object even if
// another is shared later. The get() is needed because std::shared_ptr has no ->* operator for
// member pointers.
Handler inBackground(void (MenuServiceActions::*chore)()) {
  return [chore](const MenuPayload&) {
    Jobs::run([chore, service = actions()] { (service.get()->*chore)(); });
  };
}

// Only the pointer is kept, so the text must outlive the handler, as a string literal does. It
// must also start with a slash, because it is appended directly: "/home/me" and "/.config/valet"
// give "/home/me/.config/valet".
Handler revealing(const char* underHome) {
  return [underHome](const MenuPayload&) {
    actions()->revealFile(Paths::homePath() + QString::fromLatin1(underHome));
  };
}

// The chores run one after another in one job; the notification follows from the main thread.
Handler thenNotifying(std::function<void(MenuServiceActions&)> chores, const char* title,
                      const char* body) {
  // An action can be chosen repeatedly, so each run copies the chores into its job and leaves the
  // handler's own copy intact. The title and body are kept as bare pointers and must be string
  // literals or live as long.
  return [chores = std::move(chores), title, body](const MenuPayload&) {
    Jobs::run([chores, service = actions()] { chores(*service); },
              [title, body](std::future<void> done) {
                // Rethrows an exception stored in the future, so the success notification below is
                // not sent after a failed chore.
                done.get();
                LocalNotification::send(localized(QString::fromLatin1(title)),
                                        localized(QString::fromLatin1(body)),
                                        PreferenceName::notifyAboutServices);
              });
  };
}

// Without an installation there is nothing to reveal.
void openActiveConfigFolder(const PhpEnv& php) {
  const auto installation = php.currentInstall();
  // The error state is tested before the version, so a broken installation opens the configuration
  // folder even when its version is known.
  if (installation && installation->hasErrorState()) {
    actions()->revealPhpConfigFolder();
  } else if (installation && installation->version()) {
    actions()->revealPhpIni(installation->version()->shortText());
  } else {
    // Also reached when there is an installation that has neither an error state nor a version.
    Log::warning(QStringLiteral("No active PHP installation, so no configuration to reveal."));
  }
}

// The page is written in a job of its own, so the busy image shows only while it is started.
void openPhpInfo(MainMenu& menu) {
  menu.runAsync(
      [] {
        Jobs::run([service = actions()] { return service->createPhpInfoPage(); },
                  [service = actions()](std::future<std::optional<QUrl>> page) {
                    // No URL means no page was made, and nothing is opened.
                    if (const auto url = page.get()) {
                      service->openUrl(*url);
                    }
                  });
      },
      {}, {}, {MainMenu::AsyncBehaviour::setsBusyUI});
}

// The handlers hold copies of the seams, so a seam must be set before this runs; setting it
// afterwards does not reach the handler.
void routeWindows(MenuDispatcher& routes, const MainMenuSeams& seams) {
  routes.route(MenuAction::openAbout, calling(seams.openAbout));
  routes.route(MenuAction::openPrefs, calling(seams.openPreferences));
  routes.route(MenuAction::openWarnings, calling(seams.openWarnings));
  routes.route(MenuAction::openDomainList, calling(seams.openDomainList));
  routes.route(MenuAction::checkForUpdates, calling(seams.checkForUpdates));
  routes.route(MenuAction::terminateApp, calling(seams.quit));
  // Checked before it is handed over, so no empty function is ever queued on the main thread.
  routes.route(MenuAction::showWelcomeTour, [show = seams.showOnboarding](const MenuPayload&) {
    if (show) {
      Jobs::onMainThread(show);
    }
  });
}

void routeServices(MenuDispatcher& routes) {
  routes.route(MenuAction::restartPhpFpm, inBackground(&MenuServiceActions::restartPhpFpm));
  routes.route(MenuAction::restartNginx, inBackground(&MenuServiceActions::restartNginx));
  routes.route(MenuAction::restartDnsMasq, inBackground(&MenuServiceActions::restartDnsmasq));
  routes.route(MenuAction::restartValetServices,
               thenNotifying(
                   [](MenuServiceActions& service) {
                     // These run in sequence on the job's thread; if one throws, the later
                     // restarts are skipped along with the notification.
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

// The PHP environment is captured by reference and must outlive the dispatcher's handlers. The
// menu is held through a QPointer, which turns null when the menu is destroyed.
void routeFolders(MenuDispatcher& routes, MainMenu& menu, PhpEnv& php) {
  routes.route(MenuAction::openValetConfigFolder, revealing("/.config/valet"));
  routes.route(MenuAction::openCorvaneConfigurationFile, revealing("/.config/corvane"));
  routes.route(MenuAction::openGlobalComposerFolder, revealing("/.composer/composer.json"));
  routes.route(MenuAction::openActiveConfigFolder,
               [&php](const MenuPayload&) { openActiveConfigFolder(php); });
  routes.route(MenuAction::openPhpInfo, [target = QPointer<MainMenu>(&menu)](const MenuPayload&) {
    if (target) {
      openPhpInfo(*target);
    }
  });
}

// Both handlers do nothing once the menu is gone, so the dispatcher may outlive it.
void routeMenu(MenuDispatcher& routes, MainMenu& menu) {
  const QPointer<MainMenu> target(&menu);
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

// The list and the four calls below cover 29 different actions, the same ones menuActionName() has
// a text for, and no action is routed twice. When a listed action gets a real handler, take it out
// of the list so that it keeps a single route.
void MenuActionRoutes::install(MenuDispatcher& routes, MainMenu& menu, PhpEnv& php,
                               const MainMenuSeams& seams) {
  for (const MenuAction action :
       {MenuAction::switchToPhpVersion, MenuAction::updateGlobalComposerDependencies,
        MenuAction::toggleExtension, MenuAction::toggleXdebugMode,
        MenuAction::disableAllXdebugModes, MenuAction::togglePreset, MenuAction::rollbackPreset,
        MenuAction::showPresetHelp, MenuAction::fixMyValet, MenuAction::fixHomebrewPermissions}) {
    routes.route(action, notYetBuilt(action));
  }
  routeWindows(routes, seams);
  routeServices(routes);
  routeFolders(routes, menu, php);
  routeMenu(routes, menu);
}
