#include "menu/main_menu.h"

#include "base/alerts/better_alert.h"
#include "base/jobs/jobs.h"
#include "base/jobs/orderly_quit.h"
#include "base/log.h"
#include "base/settings/preferences.h"
#include "base/text/localization.h"
#include "menu/actions/menu_action_routes.h"
#include "menu/actions/menu_service_actions.h"
#include "menu/icon/menu_bar_icon.h"
#include "menu/icon/menu_bar_image_generator.h"
#include "menu/icon/tray_icon_fit.h"
#include "menu/menu_renderer.h"
#include "menu/status_menu.h"
#include "php/php_busy_claim.h"
#include "php/php_env.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

#include <utility>

namespace {

bool has(const MainMenu::AsyncBehaviours& behaviours, MainMenu::AsyncBehaviour behaviour) {
  return behaviours.count(behaviour) != 0;
}

}  // namespace

MainMenu::MainMenu(PhpEnv& php, const Preferences& preferences, MainMenuSeams seams,
                   MenuLocalizer localizer)
    : php(php),
      preferences(preferences),
      seams(std::move(seams)),
      localizer(std::move(localizer)),
      switching(*this, php, preferences, this->seams) {
  MenuActionRoutes::install(routes, *this, php, this->seams);
  // Presets switch through the same road and are validated and announced by the same delegate.
  php.setDelegate(switching.delegate());
  connect(&tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::Trigger) {
      popUp();
    }
  });
  if (this->seams.statusItemMade) {
    this->seams.statusItemMade(tray);
  }
  connect(&OrderlyQuit::shared(), &OrderlyQuit::quitRequested, this, &MainMenu::closeForTheQuit);
}

// While the quit waits for the work in hand the item shows why, and no button opens its menu: the
// tray's right click opens the context menu itself, so the item has none any more.
void MainMenu::closeForTheQuit() {
  quitting = true;
  applyIcon(iconStateNow(true));
  tray.setContextMenu(nullptr);
  if (installed) {
    installed->hide();
  }
}

MainMenu::~MainMenu() {
  tray.setContextMenu(nullptr);
}

std::shared_ptr<MainMenu> MainMenu::start(MainMenuSeams seams) {
  auto menu = std::make_shared<MainMenu>(PhpEnv::shared(), Preferences::shared(), std::move(seams));
  ActiveMainMenu::install(menu);
  // Shares the menu's ownership: the flow lives exactly as long as its status item.
  ActivePhpSwitch::install(std::shared_ptr<PhpSwitchProtocol>(menu, &menu->switching));
  // The status item must go before the application object does; the engine's later calls go
  // nowhere.
  if (QCoreApplication* application = QCoreApplication::instance()) {
    connect(application, &QCoreApplication::aboutToQuit, application, [] {
      ActivePhpSwitch::install(std::make_shared<DetachedPhpSwitch>());
      ActiveMainMenu::install(std::make_shared<DetachedMainMenu>());
    });
  }
  // The tray shows no item without a picture: the busy one is the first, as the start-up's.
  menu->applyIcon(menu->iconStateNow(true));
  menu->tray.show();
  return menu;
}

MenuState MainMenu::currentState() const {
  return MenuState::capture(php, preferences, seams.warningCount ? seams.warningCount() : 0);
}

void MainMenu::rebuildMenu() {
  Jobs::onMainThread(alive(), [this] { rebuildNow(); });
}

void MainMenu::rebuildNow() {
  MenuItems items = StatusMenu::populate(currentState(), localizer);
  if (open) {
    pending = std::move(items);
    return;
  }
  install(std::move(items));
}

void MainMenu::install(MenuItems items) {
  if (!installed) {
    installed = std::make_unique<QMenu>();
    // The tray opens this same menu on a right click: it is rendered as it opens, either way.
    connect(installed.get(), &QMenu::aboutToShow, this, &MainMenu::menuWillOpen);
    connect(installed.get(), &QMenu::aboutToHide, this, &MainMenu::menuDidClose);
    if (!quitting) {
      tray.setContextMenu(installed.get());
    }
  }
  installedTree = std::move(items);
  rendered = false;
}

// Only while the menu is closed: the entries of an open menu stay as they are.
void MainMenu::renderIfChanged() {
  if (rendered || !installed) {
    return;
  }
  MenuRenderer::renderAnew(installedTree, *installed, [self = alive()](const MenuItem& item) {
    if (self) {
      self->routes.perform(item);
    }
  });
  rendered = true;
}

void MainMenu::setBusyImage() {
  Jobs::onMainThread(alive(), [this] {
    applyIcon(iconStateNow(true));
    // The start-up shows the busy image while its checks run on a worker: the main thread has
    // time then to load the font its first version picture needs.
    MenuBarImageGenerator::loadVersionFont(TrayIconFit::textScale);
  });
}

void MainMenu::refreshIcon() {
  Jobs::onMainThread(alive(), [this] { applyIcon(iconStateNow()); });
}

StatusIconState MainMenu::iconStateNow(bool busy) const {
  StatusIconState state;
  state.busy = busy || php.isBusy.load();
  state.dynamicIcon = preferences.isEnabled(PreferenceName::shouldDisplayDynamicIcon);
  state.fullVersion = preferences.isEnabled(PreferenceName::fullPhpVersionDynamicIcon);
  state.iconType = preferences.cachedString(PreferenceName::iconTypeToDisplay);
  // The busy image shows no version; at launch the linked installation may still be being read.
  if (state.busy) {
    return state;
  }
  if (const auto installation = php.currentInstall()) {
    state.version = installation->version();
  }
  return state;
}

void MainMenu::applyIcon(const StatusIconState& state) {
  icon = StatusIconChoice::decide(state);
  tray.setIcon(statusIcon(state));
  tray.setToolTip(icon->toolTip);
}

void MainMenu::restartPhpFpm() {
  Jobs::detach([actions = ActiveMenuServiceActions::shared()] { actions->restartPhpFpm(); });
}

void MainMenu::restartNginx() {
  Jobs::detach([actions = ActiveMenuServiceActions::shared()] { actions->restartNginx(); });
}

void MainMenu::replaceActiveInstallation() {
  if (seams.readActiveInstallation) {
    php.setCurrentInstall(seams.readActiveInstallation());
  }
}

void MainMenu::reloadServicesInBackground() const {
  if (seams.reloadServicesStatus) {
    Jobs::detach(seams.reloadServicesStatus);
  }
}

void MainMenu::refreshActiveInstallation() {
  if (php.isBusy.load()) {
    Log::performance(QStringLiteral("Skipping version refresh due to busy status!"));
    return;
  }
  replaceActiveInstallation();
  refreshIcon();
  rebuildMenu();
}

void MainMenu::reloadCorvaneMenuInForeground() {
  Log::performance(QStringLiteral("The menu will be reloaded..."));
  Jobs::onMainThread(alive(), [this] {
    if (php.isBusy.load()) {
      Log::performance(QStringLiteral("Skipping version refresh due to busy status!"));
    } else {
      replaceActiveInstallation();
    }
    refreshIcon();
    rebuildMenu();
    if (seams.reloadServicesStatus) {
      Jobs::run(seams.reloadServicesStatus, Jobs::noReceiver, [](JobOutcome<void> done) {
        if (done.succeeded()) {
          Log::performance(QStringLiteral("The menu has been reloaded!"));
        }
      });
    }
  });
}

void MainMenu::showIncompatiblePhpVersionsAlert() {
  Jobs::onMainThread(alive(), [this] {
    BetterAlert()
        .withInformation(
            "startup.unsupported_versions_explanation.title",
            AlertText(QStringLiteral("startup.unsupported_versions_explanation.subtitle"),
                      {incompatibleVersionLines(php.incompatiblePhpVersions())}),
            "startup.unsupported_versions_explanation.desc")
        .withPrimary("generic.ok")
        .show();
  });
}

QString MainMenu::incompatibleVersionLines(const QStringList& versions) {
  QStringList lines;
  for (const QString& version : versions) {
    lines << QStringLiteral("• PHP ") + version;
  }
  return lines.join(QLatin1Char('\n'));
}

void MainMenu::popUp() {
  const QRect place = tray.geometry();
  popUpAt(place.isValid() ? place.bottomLeft() : QCursor::pos());
}

// Until the start-up has built the menu (or once the application quits) there is nothing to open:
// the busy image tells why.
void MainMenu::popUpAt(const QPoint& position) {
  if (!installed || quitting || OrderlyQuit::shared().hasBegun()) {
    return;
  }
  if (!installed->isVisible()) {
    installed->popup(position);
  }
}

void MainMenu::menuWillOpen() {
  renderIfChanged();
  open = true;
  if (seams.setHotkeyPaused) {
    seams.setHotkeyPaused(true);
  }
  reloadServicesInBackground();
}

// A rebuild kept while the menu was open replaces the tree now; the closing menu keeps its entries
// until it next opens, so the action chosen in it (triggered after this signal) still runs.
void MainMenu::menuDidClose() {
  open = false;
  if (seams.setHotkeyPaused) {
    seams.setHotkeyPaused(false);
  }
  if (pending) {
    MenuItems items = std::move(*pending);
    pending.reset();
    install(std::move(items));
  }
}

// The engine's requests run the same handlers as the menu's entries.
void MainMenu::stopValetServices() {
  routes.perform(MenuAction::stopValetServices, {});
}

void MainMenu::restartValetServices() {
  routes.perform(MenuAction::restartValetServices, {});
}

void MainMenu::restartDnsMasq() {
  routes.perform(MenuAction::restartDnsMasq, {});
}

void MainMenu::openActiveConfigFolder() {
  routes.perform(MenuAction::openActiveConfigFolder, {});
}

void MainMenu::openGlobalComposerFolder() {
  routes.perform(MenuAction::openGlobalComposerFolder, {});
}

void MainMenu::openValetConfigFolder() {
  routes.perform(MenuAction::openValetConfigFolder, {});
}

void MainMenu::openPhpInfo() {
  routes.perform(MenuAction::openPhpInfo, {});
}

void MainMenu::openMenuFromHotkey() {
  popUp();
}

// In the caller: the environment is held busy (a claim of its own, so a switch that holds it too
// is not cut short) and the busy image is asked for before anything else is queued.
void MainMenu::runAsync(std::function<void()> work, std::function<void()> success, Failure failure,
                        const AsyncBehaviours& behaviours) {
  std::shared_ptr<PhpBusyClaim> claim;
  if (has(behaviours, AsyncBehaviour::reloadsPhpInstallation)) {
    claim = std::make_shared<PhpBusyClaim>(php, PhpBusyClaim::Kind::holdsBusy);
  }
  if (has(behaviours, AsyncBehaviour::setsBusyUI)) {
    setBusyImage();
  }
  Jobs::onMainThread(alive(), [this, work = std::move(work), success = std::move(success),
                               failure = std::move(failure), behaviours, claim = std::move(claim)] {
    runFirstAsyncStep(work, success, failure, behaviours, claim);
  });
}

void MainMenu::runFirstAsyncStep(const std::function<void()>& work, std::function<void()> success,
                                 Failure failure, const AsyncBehaviours& behaviours,
                                 std::shared_ptr<PhpBusyClaim> claim) {
  std::exception_ptr error;
  try {
    if (work) {
      work();
    }
  } catch (...) {
    error = std::current_exception();
  }
  claim.reset();
  Jobs::onMainThread(alive(),
                     [this, error, success = std::move(success), failure = std::move(failure),
                      behaviours] { runSecondAsyncStep(error, success, failure, behaviours); });
}

void MainMenu::runSecondAsyncStep(std::exception_ptr error, const std::function<void()>& success,
                                  const Failure& failure, const AsyncBehaviours& behaviours) {
  if (has(behaviours, AsyncBehaviour::reloadsPhpInstallation)) {
    replaceActiveInstallation();
  }
  if (has(behaviours, AsyncBehaviour::updatesMenuBarContents)) {
    refreshIcon();
    rebuildMenu();
  } else if (has(behaviours, AsyncBehaviour::setsBusyUI)) {
    refreshIcon();
  }
  if (has(behaviours, AsyncBehaviour::broadcastServicesUpdate)) {
    reloadServicesInBackground();
  }
  if (error) {
    if (failure) {
      failure(error);
    }
  } else if (success) {
    success();
  }
}

void MainMenu::reloadCorvaneMenuInBackground() {
  const auto start = [self = alive()] {
    if (!self) {
      return;
    }
    self->runAsync(
        [] {
          Log::info(QStringLiteral(
              "Reloading information about the PHP installation (in the background)..."));
        },
        {}, {},
        {AsyncBehaviour::setsBusyUI, AsyncBehaviour::reloadsPhpInstallation,
         AsyncBehaviour::broadcastServicesUpdate, AsyncBehaviour::updatesMenuBarContents});
  };
  // The ini-file watcher calls from its own thread; the job starts from the main thread.
  if (Jobs::isMainThread()) {
    start();
  } else {
    Jobs::onMainThread(start);
  }
}

void MainMenu::switchToPhpVersion(const QString& version) {
  switching.switchToPhpVersion(version);
}

void MainMenu::switchIfAvailable(const QString& version) {
  switching.switchIfAvailable(version);
}

void MainMenu::fixMyValet() {
  switching.fixMyValet();
}

bool MainMenu::startComposerUpdate(bool notify, std::function<void(bool succeeded)> done) {
  return switching.startComposerUpdate(notify, std::move(done));
}
