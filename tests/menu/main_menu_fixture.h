/*
 * Gives menu tests a PHP environment in memory and a set of seams that count or record what the
 * menu asks for. The constructor prepares the environment and then PhpEnv; a test builds its menu
 * from these with make(), or with seams of its own, and keeps it in `menu`. Work reaches the main
 * thread through the job queue, so a test calls drain() before it looks at the tree or the
 * counters. The destructor drains once more and drops the menu while the objects it refers to
 * still exist.
 */
#pragma once

#include "base/jobs/jobs.h"
#include "menu/actions/menu_service_actions.h"
#include "menu/main_menu.h"
#include "menu/status_menu.h"
#include "menu_outline.h"
#include "php/active_php_installation.h"
#include "php/php_env.h"
#include "php/php_test_environment.h"
#include "platform/homebrew_permission_error.h"
#include "support/in_memory_shared_preferences.h"
#include "support/pump_events.h"
#include "support/recorded_events.h"

#include "base/settings/preferences.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

// Service and folder chores that only record, in order, from any thread.
class RecordingServiceActions : public MenuServiceActions {
public:
  void restartPhpFpm() override { record(QStringLiteral("restartPhpFpm")); }
  void restartNginx() override { record(QStringLiteral("restartNginx")); }
  void restartDnsmasq() override { record(QStringLiteral("restartDnsmasq")); }
  void stopValetServices() override { record(QStringLiteral("stopValetServices")); }
  // Answers with a fixed path and writes no file.
  std::optional<QUrl> createPhpInfoPage() override {
    record(QStringLiteral("createPhpInfoPage"));
    return QUrl::fromLocalFile(QStringLiteral("/tmp/corvane-x/phpinfo.html"));
  }
  // The call is recorded before the throw, so a failed repair shows up in calls() too.
  void fixHomebrewPermissions() override {
    record(QStringLiteral("fixHomebrewPermissions"));
    if (permissionFailure) {
      throw HomebrewPermissionError(*permissionFailure);
    }
  }
  // The argument follows the name after a space, so version 8.1 is recorded as "revealPhpIni 8.1".
  void revealPhpIni(const QString& version) override {
    record(QStringLiteral("revealPhpIni ") + version);
  }
  void revealPhpConfigFolder() override { record(QStringLiteral("revealPhpConfigFolder")); }
  void revealFile(const QString& path) override { record(QStringLiteral("revealFile ") + path); }
  void openUrl(const QUrl& url) override { record(QStringLiteral("openUrl ") + url.toString()); }

  QStringList calls() const { return recorded.all(); }

  // How the permission repair ends; nothing is success.
  std::optional<HomebrewPermissionError::Kind> permissionFailure;

private:
  void record(const QString& call) { recorded.add(call); }
  RecordedEvents recorded;
};

// A controller over PHP 8.1.27 in memory, with every seam recording what it was asked.
class MainMenuTest : public testing::Test {
protected:
  MainMenuTest() {
    inMemorySharedPreferences();
    environment.setLinkedVersion(QStringLiteral("8.1.27"));
    environment.setLimits(QStringLiteral("128M"), QStringLiteral("2M"), QStringLiteral("8M"));
    environment.addFile(QStringLiteral("/usr/local/etc/php/8.1/php.ini"),
                        QStringLiteral("extension=\"intl.so\"\nxdebug.mode=debug\n"));
    // Created last, so whatever it reads while being built finds the linked version, the limits
    // and the ini file in place.
    php = std::make_unique<PhpEnv>();
  }

  ~MainMenuTest() override {
    // Queued jobs may still use the menu or this fixture through captured pointers, so they run
    // before anything is destroyed.
    drain();
    menu.reset();
  }

  // The lambdas capture this fixture, so a menu built with them must not outlive it.
  MainMenuSeams seams() {
    MainMenuSeams given;
    given.setHotkeyPaused = [this](bool paused) { hotkeyPauses.push_back(paused); };
    given.warningCount = [this] { return warnings; };
    given.reloadServicesStatus = [this] { ++serviceReloads; };
    given.readActiveInstallation = [this] {
      ++reads;
      // The busy state is read at the moment of the call, so the entry tells whether the reading
      // happened inside a claimed stretch of work.
      steps << (php->isBusy.load() ? QStringLiteral("readInstallation(busy)")
                                   : QStringLiteral("readInstallation"));
      return std::make_shared<const ActivePhpInstallation>();
    };
    given.openWarnings = [this] { ++warningWindows; };
    return given;
  }

  // Menu may be a subclass, provided it takes the same four constructor arguments.
  template <class Menu = MainMenu>
  std::unique_ptr<Menu> make() {
    return std::make_unique<Menu>(*php, Preferences::shared(), seams(),
                                  menu_outline::keyLocalizer());
  }

  // Runs the main queue until it is empty, jobs queued by jobs included.
  static void drain() {
    // Each round puts a marker at the end of the main queue and pumps until it has run. A job
    // queued by another job lands behind the marker and is caught by the next round, so six rounds
    // follow a chain six jobs deep. Work on other threads is not waited for.
    for (int round = 0; round < 6; ++round) {
      // The flag is shared because the marker may still be queued when the pump gives up waiting.
      auto ran = std::make_shared<std::atomic<bool>>(false);
      Jobs::onMainThread([ran] { *ran = true; });
      pumpEventsUntil([ran] { return ran->load(); });
    }
  }

  // A node of the installed tree with this action, searched through the submenus.
  static const MenuItem* find(const MenuItems& items, MenuAction action) {
    // Depth first, so an item comes before those of its submenu, and the first match wins. The
    // pointer leads into the given items and is valid only as long as they are.
    for (const MenuItem& item : items) {
      if (item.action == action) {
        return &item;
      }
      if (const MenuItem* inside = find(item.submenu, action)) {
        return inside;
      }
    }
    return nullptr;
  }

  QString installedOutline() const { return menu_outline::outline(menu->tree()); }

  PhpTestEnvironment environment;
  std::unique_ptr<PhpEnv> php;
  std::shared_ptr<RecordingServiceActions> actions = std::make_shared<RecordingServiceActions>();
  // Initialised from `actions`, so it must stay declared after it.
  ActiveMenuServiceActions::Override actionsGuard{actions};
  std::vector<bool> hotkeyPauses;
  // What the main-thread steps did, in order.
  QStringList steps;
  int warnings = 0;
  int warningWindows = 0;
  std::atomic<int> serviceReloads{0};
  std::atomic<int> reads{0};
  // Declared last, so it is destroyed before `php`, which it holds by reference.
  std::unique_ptr<MainMenu> menu = nullptr;
};
