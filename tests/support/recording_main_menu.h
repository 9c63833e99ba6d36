/*
 * Implements both interfaces in one object, so a test can install it as the active menu and
 * afterwards read which calls reached it. Each override changes nothing and appends its own name
 * to a shared list through record(), in the order the calls arrive. The lock inside RecordedEvents
 * lets background jobs add entries while the test's thread reads them.
 */
#pragma once

#include "app/switch/php_switch_protocol.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "support/recorded_events.h"

#include <QStringList>

// Records what the engine asked of the status menu and of its switch flow, in order, from any
// thread.
class RecordingMainMenu : public MainMenuProtocol, public PhpSwitchProtocol {
public:
  void setBusyImage() override { record(QStringLiteral("setBusyImage")); }
  void refreshIcon() override { record(QStringLiteral("refreshIcon")); }
  void rebuildMenu() override { record(QStringLiteral("rebuildMenu")); }
  void restartPhpFpm() override { record(QStringLiteral("restartPhpFpm")); }
  void restartNginx() override { record(QStringLiteral("restartNginx")); }
  void reloadCorvaneMenuInBackground() override {
    record(QStringLiteral("reloadCorvaneMenuInBackground"));
  }
  void openMenuFromHotkey() override { record(QStringLiteral("openMenuFromHotkey")); }

  void stopValetServices() override { record(QStringLiteral("stopValetServices")); }
  void restartValetServices() override { record(QStringLiteral("restartValetServices")); }
  void restartDnsMasq() override { record(QStringLiteral("restartDnsMasq")); }
  void openActiveConfigFolder() override { record(QStringLiteral("openActiveConfigFolder")); }
  void openGlobalComposerFolder() override { record(QStringLiteral("openGlobalComposerFolder")); }
  void openValetConfigFolder() override { record(QStringLiteral("openValetConfigFolder")); }
  void openPhpInfo() override { record(QStringLiteral("openPhpInfo")); }
  // The version follows the name after one space: a switch to 8.1 is recorded as
  // "switchIfAvailable 8.1".
  void switchIfAvailable(const QString& version) override {
    record(QStringLiteral("switchIfAvailable ") + version);
  }

  // Returns a copy taken under the lock, so calls recorded later do not show up in a list already
  // fetched.
  QStringList calls() const { return recorded.all(); }

private:
  void record(const QString& call) { recorded.add(call); }

  RecordedEvents recorded;
};
