#pragma once

#include "app/switch/php_switch_flow.h"
#include "app/ui_interfaces/status_item_protocol.h"
#include "menu/actions/menu_dispatcher.h"
#include "menu/icon/status_icon_choice.h"
#include "menu/main_menu_seams.h"
#include "menu/menu_item.h"
#include "menu/menu_localizer.h"
#include "menu/menu_state.h"
#include "php/ui_interfaces/main_menu_protocol.h"

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class PhpBusyClaim;
class PhpEnv;
class Preferences;
class QMenu;
class QPoint;

// The status item and its menu. The item is a QSystemTrayIcon; a click on it (and the global
// hotkey, through popUp) opens our own QMenu. Whenever anything changes the menu's tree is built
// anew from one MenuState; its widgets are rendered from the tree only as the menu opens, so a
// menu nobody opens costs neither time nor memory. A rebuild that arrives while the menu is open
// is kept and installed once the menu has closed, so an open menu is never pulled away under the
// pointer.
//
// setBusyImage, refreshIcon and rebuildMenu may be called from any thread: they only queue a job
// for the main thread, so nothing has changed when they return. Everything else runs on the main
// thread.
class MainMenu : public QObject, public MainMenuProtocol, public StatusItemProtocol {
  Q_OBJECT

public:
  // The steps around a background menu job's work (runAsync); read only for membership.
  enum class AsyncBehaviour {
    setsBusyUI,
    reloadsPhpInstallation,
    updatesMenuBarContents,
    broadcastServicesUpdate,
  };
  using AsyncBehaviours = std::set<AsyncBehaviour>;
  using Failure = std::function<void(std::exception_ptr)>;

  MainMenu(PhpEnv& php, const Preferences& preferences, MainMenuSeams seams,
           MenuLocalizer localizer = stringTableLocalizer());
  ~MainMenu() override;

  // The application's menu over the shared environment and settings: made, installed as
  // ActiveMainMenu, and its switch flow as ActivePhpSwitch (so the engine reaches them), until the
  // application is about to quit, and its status item shown. The caller keeps it no longer than the
  // application object.
  static std::shared_ptr<MainMenu> start(MainMenuSeams seams);

  // MainMenuProtocol and StatusItemProtocol.
  void setBusyImage() override;
  void refreshIcon() override;
  void rebuildMenu() override;
  void restartPhpFpm() override;
  void restartNginx() override;
  void reloadCorvaneMenuInBackground() override;
  void stopValetServices() override;
  void restartValetServices() override;
  void restartDnsMasq() override;
  void openActiveConfigFolder() override;
  void openGlobalComposerFolder() override;
  void openValetConfigFolder() override;
  void openPhpInfo() override;
  void openMenuFromHotkey() override;

  // The periodic refresh: unless busy, reads the installation anew, then refreshes icon and menu.
  void refreshActiveInstallation();
  // The menu's reload entry: like the refresh, but the icon, the menu and the services status are
  // brought up to date even while busy.
  void reloadCorvaneMenuInForeground();

  // A background menu job: the work and its result steps run in main-thread jobs of their own,
  // wrapped in the steps `behaviours` select; returns at once. The result step runs last.
  void runAsync(std::function<void()> work, std::function<void()> success, Failure failure,
                const AsyncBehaviours& behaviours);

  // Alert listing the installed versions the installed Valet cannot serve (queued).
  void showIncompatiblePhpVersionsAlert();
  // Its list: "• PHP 7.0", one line per version in list order, no newline at the end.
  static QString incompatibleVersionLines(const QStringList& versions);

  // The menu's entries for the global switch, the Valet repair and Composer's update: they run
  // in the menu's switch flow.
  void switchToPhpVersion(const QString& version);
  void switchIfAvailable(const QString& version);
  void fixMyValet();
  bool startComposerUpdate(bool notify, std::function<void(bool succeeded)> done);
  PhpSwitchFlow& switchFlow() { return switching; }
  const MainMenuSeams& menuSeams() const { return seams; }

  // Opens the menu at the status item, or at the pointer where the tray tells no place.
  void popUp();
  void popUpAt(const QPoint& position);

  // The menu's opening and closing: the hotkey pauses exactly in between.
  void menuWillOpen();
  void menuDidClose();

  QSystemTrayIcon& statusItem() { return tray; }
  MenuDispatcher& dispatcher() { return routes; }
  // The status item's menu and the tree it shows; null and empty before the first build. The menu
  // is rendered from the tree only when it opens after a change.
  QMenu* menu() const { return installed.get(); }
  const MenuItems& tree() const { return installedTree; }
  bool isMenuRendered() const { return rendered; }
  bool isMenuOpen() const { return open; }
  bool hasPendingRebuild() const { return pending.has_value(); }
  // What the status item shows; nothing before the first image job.
  const std::optional<StatusIconChoice>& iconState() const { return icon; }
  // The state a rebuild now would read.
  MenuState currentState() const;

private:
  QPointer<MainMenu> alive() const { return self; }
  void rebuildNow();
  void closeForTheQuit();
  void install(MenuItems items);
  void renderIfChanged();
  void applyIcon(const StatusIconState& state);
  StatusIconState iconStateNow(bool busy = false) const;
  void replaceActiveInstallation();
  void reloadServicesInBackground() const;
  void runFirstAsyncStep(const std::function<void()>& work, std::function<void()> success,
                         Failure failure, const AsyncBehaviours& behaviours,
                         std::shared_ptr<PhpBusyClaim> claim);
  void runSecondAsyncStep(std::exception_ptr error, const std::function<void()>& success,
                          const Failure& failure, const AsyncBehaviours& behaviours);

  PhpEnv& php;
  const Preferences& preferences;
  const MainMenuSeams seams;
  const MenuLocalizer localizer;
  const QPointer<MainMenu> self{this};
  PhpSwitchFlow switching;

  QSystemTrayIcon tray;
  MenuDispatcher routes;
  std::unique_ptr<QMenu> installed;
  MenuItems installedTree;
  std::optional<MenuItems> pending;
  std::optional<StatusIconChoice> icon;
  bool open = false;
  bool rendered = false;
  bool quitting = false;
};
