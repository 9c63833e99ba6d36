#pragma once

#include "app/switch/php_switch_flow_seams.h"
#include "app/switch/php_switch_protocol.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PhpEnv;
class PhpSwitcherDelegate;
class Preferences;
class StatusItemProtocol;

// A switch to another PHP version: started through the engine's one switch road, shown on the
// status item while it runs, then completed, validated and followed up (the announcement,
// Composer's global update, the PHP-FPM and platform checks, the counters), or the switch-failed
// alert and the Valet repair. Owned by its status item and never outlives it; its jobs end with
// the flow. Main thread, except where a function says otherwise.
class PhpSwitchFlow : public PhpSwitchProtocol {
public:
  PhpSwitchFlow(StatusItemProtocol& statusItem, PhpEnv& php, const Preferences& preferences,
                const PhpSwitchFlowSeams& seams);

  // Told by the switch road; forwards to this flow while it exists.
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
  void switchIfAvailable(const QString& version) override;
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
  // The road a switch takes, over the flow's environment and seams.
  GlobalSwitch globalSwitch() const;

private:
  // Takes the claim and starts the switch; false, with nothing done, when the claim is refused.
  bool startSwitch(const QString& version);
  void switchOnceRelinked(const QString& version);
  void runRequestedSwitch();
  void completeSwitch(const QString& version);
  void checkPhpFpm() const;

  // A weak reference to this flow: what its jobs and queued calls run on while it exists.
  std::weak_ptr<PhpSwitchFlow*> alive() const { return self; }

  StatusItemProtocol& statusItem;
  PhpEnv& php;
  const Preferences& preferences;
  const PhpSwitchFlowSeams& seams;
  // What the delegate, jobs and calls from the end of a relink hold on to, so that a flow gone by
  // then is not touched. Made before the delegate, which is given it.
  const std::shared_ptr<PhpSwitchFlow*> self = std::make_shared<PhpSwitchFlow*>(this);
  std::shared_ptr<PhpSwitcherDelegate> switchDelegate;
  // The switch from outside that waits for a relink to end.
  std::optional<QString> requested;
};
