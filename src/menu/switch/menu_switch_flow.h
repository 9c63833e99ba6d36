#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class GlobalSwitch;
class MainMenu;
class PhpEnv;
class PhpSwitcherDelegate;
class Preferences;
struct MainMenuSeams;

// A switch to another PHP version as the status menu runs it: started through the engine's one
// switch road, then completed, validated and followed up (the announcement, Composer's global
// update, the PHP-FPM and platform checks, the counters), or the switch-failed alert and the
// Valet repair. Owned by its menu and never outlives it; its jobs end with the menu. Main thread.
class MenuSwitchFlow {
public:
  MenuSwitchFlow(MainMenu& menu, PhpEnv& php, const Preferences& preferences,
                 const MainMenuSeams& seams);

  // Told by the switch road; forwards to the menu's flow while the menu exists.
  const std::shared_ptr<PhpSwitcherDelegate>& delegate() const { return switchDelegate; }

  // Starts a switch to `version` (major.minor) and returns at once: busy image and menu while it
  // runs, then switchDidComplete. Refused with a log line while another switch or repair holds
  // the PHP versions.
  void switchToPhpVersion(const QString& version);
  // The switch when `version` is installed, else the alert that it is not (queued; any thread).
  // Asked for from outside the menu (a URL, the domain list), it does not wait for a free menu:
  // while another switch or repair relinks the versions, it runs once that has ended, the latest
  // such request in place of those before it, and not at all when the version it asks for is the
  // one left linked. A quit asked for meanwhile goes first, and the switch is dropped.
  void switchIfAvailable(const QString& version);
  // After the switch (main thread): the domain data reloaded, icon and menu refreshed, the switch
  // validated and remembered, then the announcement (after Composer's global update when that is
  // wanted), the PHP-FPM check, the platform check and the counters; or the switch-failed alert.
  void switchDidComplete(const QString& version);
  void postVersionChangedNotification(const QString& version);
  void checkComposerPlatformIssues();
  void showPlatformIssuesAlert();
  // Tells that the switch did not take; the user may start the Valet repair from it.
  void showSwitchFailedAlert(const QString& version);
  // The first-aid repair, which may switch back through switchToPhpVersion.
  void fixMyValet();
  // Composer's global update; false when no Composer was found (then `done` never runs).
  bool startComposerUpdate(bool notify, std::function<void(bool succeeded)> done);
  // The road a switch from the menu takes, over its environment and seams.
  GlobalSwitch globalSwitch() const;

private:
  // Takes the claim and starts the switch; false, with nothing done, when the claim is refused.
  bool startSwitch(const QString& version);
  void switchOnceRelinked(const QString& version);
  void runRequestedSwitch();
  void completeSwitch(const QString& version);
  void checkPhpFpm() const;

  const QPointer<MainMenu> menu;
  PhpEnv& php;
  const Preferences& preferences;
  const MainMenuSeams& seams;
  std::shared_ptr<PhpSwitcherDelegate> switchDelegate;
  // The switch from outside that waits for a relink to end.
  std::optional<QString> requested;
  // What calls from the end of a relink hold on to, so that a flow gone by then is not touched.
  std::shared_ptr<MenuSwitchFlow*> self = std::make_shared<MenuSwitchFlow*>(this);
};
