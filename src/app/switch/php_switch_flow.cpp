/*
 * Carries a version switch from request to follow-up. A start takes the busy claim on the main
 * thread and passes it to a background job; the delegate reports the end, the domain data is
 * reloaded in a second job, and only then is the result validated and followed up. A request from
 * outside the menu that meets a running relink waits in a single slot and is tried again
 * afterwards. Callbacks that may outlive the flow hold a weak handle and lock it before they touch
 * the flow.
 */
#include "app/switch/php_switch_flow.h"

#include "app/composer/composer_window.h"
#include "app/switch/php_switch_flow_delegate.h"
#include "app/switch/switch_failed_alert.h"
#include "app/switch/valet_repair.h"
#include "app/ui_interfaces/status_item_protocol.h"
#include "app/usage/stats.h"
#include "base/alerts/better_alert.h"
#include "base/jobs/jobs.h"
#include "base/jobs/orderly_quit.h"
#include "base/log.h"
#include "base/notifications/local_notification.h"
#include "base/paths.h"
#include "base/settings/preferences.h"
#include "base/text/localization.h"
#include "php/global_switch.h"
#include "php/php_busy_claim.h"
#include "php/php_env.h"
#include "valet/valet.h"

#include <QCoreApplication>

#include <utility>

// The status item, environment, preferences and seams are kept by reference, so they must outlive
// the flow.
PhpSwitchFlow::PhpSwitchFlow(StatusItemProtocol& statusItem, PhpEnv& php,
                             const Preferences& preferences, const PhpSwitchFlowSeams& seams)
    : statusItem(statusItem),
      php(php),
      preferences(preferences),
      seams(seams),
      switchDelegate(std::make_shared<PhpSwitchFlowDelegate>(self)) {
}

GlobalSwitch PhpSwitchFlow::globalSwitch() const {
  // A copy, so the override below applies to this road and leaves the steps in the seams
  // unchanged.
  GlobalSwitch::Steps steps = seams.switchSteps;
  if (seams.readActiveInstallation) {
    // Captures the environment and not the flow, because the road is copied into a job that can
    // still be running after the flow has gone.
    steps.readActiveInstallation = [environment = &php, read = seams.readActiveInstallation] {
      environment->setCurrentInstall(read());
    };
  }
  return GlobalSwitch(php, std::move(steps));
}

// The claim is taken here, on the main thread, so the periodic refresh stops at once and a second
// choice made before the job starts is refused.
void PhpSwitchFlow::switchToPhpVersion(const QString& version) {
  if (!startSwitch(version)) {
    Log::warning(QStringLiteral("Not switching to PHP ") + version +
                 QStringLiteral(": another switch or repair of the PHP versions is running."));
  }
}

bool PhpSwitchFlow::startSwitch(const QString& version) {
  const GlobalSwitch road = globalSwitch();
  PhpBusyClaim claim = road.claim();
  if (!claim) {
    return false;
  }
  // The latest request wins: one that waited for a relink gives way to the switch begun now.
  requested.reset();
  statusItem.setBusyImage();
  statusItem.rebuildMenu();
  // Set before the job starts, so that even a switch that ends quickly finds its delegate.
  php.setDelegate(switchDelegate);
  // Moving the claim into the job keeps the versions claimed without a gap between this thread and
  // the switch. The lambda is mutable because it moves the claim out again, and it holds no
  // reference to the flow.
  Jobs::detach(
      [road, version, claim = std::move(claim)]() mutable {
        road.switchAndWait(version, std::move(claim));
      },
      JobPriority::userInitiated);
  return true;
}

void PhpSwitchFlow::switchOnceRelinked(const QString& version) {
  if (startSwitch(version)) {
    return;
  }
  if (OrderlyQuit::shared().hasBegun()) {
    Log::info(QStringLiteral("Not switching to PHP ") + version +
              QStringLiteral(": Corvane quits."));
    return;
  }
  Log::info(QStringLiteral("The switch to PHP ") + version +
            QStringLiteral(" waits for the switch or repair of the PHP versions that is running."));
  // Only the first waiting request registers a callback; later ones just replace the version. If
  // 8.1 and then 8.3 are asked for during a repair, one callback is registered and it finds 8.3.
  const bool waiting = requested.has_value();
  requested = version;
  if (waiting) {
    return;
  }
  // The end of a relink is not assumed to arrive on the main thread, so the call moves there first
  // and the handle is locked only then.
  php.isBusy.afterRelink([flow = alive()] {
    Jobs::onMainThread([flow] {
      if (const auto held = flow.lock()) {
        (*held)->runRequestedSwitch();
      }
    });
  });
}

void PhpSwitchFlow::runRequestedSwitch() {
  // The slot is empty when another switch was started in the meantime, since startSwitch() clears
  // it.
  if (!requested) {
    return;
  }
  const QString version = *requested;
  // Cleared before the retry. If the claim is refused again, switchOnceRelinked() must find the
  // slot empty, or it would take a callback to be registered already and the request would never
  // run.
  requested.reset();
  const auto installation = php.currentInstall();
  // Compares the short text: with 8.3 linked, a request for 8.3 ends here. When the installation
  // or its version is unknown, the switch is tried.
  if (installation && installation->version() && installation->version()->shortText() == version) {
    Log::info(QStringLiteral("PHP ") + version +
              QStringLiteral(" is linked already: the switch asked for is not needed."));
    return;
  }
  switchOnceRelinked(version);
}

void PhpSwitchFlow::switchDidComplete(const QString& version) {
  // The outcome is not examined: a failed reload is logged, and completeSwitch() still runs so
  // that the switch gets its validation and follow-up.
  Jobs::run(
      [reload = seams.reloadDomainData] {
        if (reload) {
          reload();
        }
      },
      alive(), [this, version](JobOutcome<void>) { completeSwitch(version); },
      JobFailure::logged(
          QStringLiteral("The domain data could not be reloaded after the switch: ")));
}

// Only the announcement and the PHP-FPM check wait for Composer; the rest follows at once.
void PhpSwitchFlow::completeSwitch(const QString& version) {
  // Done before validation, so the icon and menu are brought up to date after a failed switch as
  // well.
  statusItem.refreshIcon();
  statusItem.rebuildMenu();
  if (!php.validateSwitch(version)) {
    Log::warning(QStringLiteral("The switch to PHP ") + version +
                 QStringLiteral(" did not take: another version is linked."));
    // A failed switch ends here, with no announcement, no platform check and no count as
    // successful.
    showSwitchFailedAlert(version);
    return;
  }
  bool announced = false;
  if (preferences.isEnabled(PreferenceName::autoComposerGlobalUpdateAfterSwitch)) {
    // The callback ignores whether Composer succeeded: the PHP switch has already been validated,
    // so it is announced either way.
    announced = startComposerUpdate(false, [this, flow = alive(), version](bool) {
      if (flow.lock()) {
        postVersionChangedNotification(version);
      }
    });
  }
  // Without Composer the update never ends, so the announcement must not wait for it.
  if (!announced) {
    postVersionChangedNotification(version);
  }
  checkComposerPlatformIssues();
  Stats::shared().incrementSuccessfulSwitchCount();
  Stats::shared().evaluateSponsorMessageShouldBeDisplayed();
}

void PhpSwitchFlow::postVersionChangedNotification(const QString& version) {
  LocalNotification::send(
      localized(QStringLiteral("notification.version_changed_title"), {version}),
      localized(QStringLiteral("notification.version_changed_desc"), {version}),
      PreferenceName::notifyAboutVersionChange);
  // Queued for a later turn of the main thread, so an alert from the check does not hold up the
  // caller.
  Jobs::onMainThread(alive(), [this] { checkPhpFpm(); });
}

void PhpSwitchFlow::checkPhpFpm() const {
  if (seams.checkPhpFpm) {
    seams.checkPhpFpm();
  } else if (const auto installation = php.currentInstall()) {
    installation->alertIfPhpFpmBroken();
  }
}

void PhpSwitchFlow::checkComposerPlatformIssues() {
  Jobs::run(
      [check = seams.hasPlatformIssues] { return check ? check() : Valet::hasPlatformIssues(); },
      alive(),
      [this](JobOutcome<bool> answer) {
        // A check that failed counts as no issue, so an unknown answer brings up no alert.
        if (answer.valueOr(false)) {
          Log::info(QStringLiteral("Composer platform issue(s) detected."));
          showPlatformIssuesAlert();
        }
      },
      JobFailure::logged(QStringLiteral("Composer's platform could not be checked: ")));
}

// The choice is acted on once the alert is gone. Dismissing leaves an issue the update cannot
// fix (offline, an impossible constraint) for later, without having to quit.
void PhpSwitchFlow::showPlatformIssuesAlert() {
  enum class Choice { dismiss, update, quit };
  Choice choice = Choice::dismiss;
  // The handlers write to the local through a reference, which holds because show() returns only
  // when the alert has closed. The dismiss button has no handler, so the initial value stands for
  // it.
  const auto choosing = [&choice](Choice chosen) {
    return [&choice, chosen](BetterAlertVC& shown) {
      choice = chosen;
      shown.closeWithResponse(1);
    };
  };
  BetterAlert()
      .withInformation("alert.global_composer_platform_issues.title",
                       "alert.global_composer_platform_issues.subtitle",
                       "alert.global_composer_platform_issues.desc")
      .withPrimary("alert.global_composer_platform_issues.buttons.update", choosing(Choice::update))
      .withSecondary("alert.global_composer_platform_issues.buttons.dismiss")
      .withTertiary("alert.global_composer_platform_issues.buttons.quit", choosing(Choice::quit))
      .show();
  if (choice == Choice::quit) {
    if (seams.quit) {
      seams.quit();
    } else {
      OrderlyQuit::shared().request(QStringLiteral("quit chosen in an alert"));
    }
    return;
  }
  if (choice != Choice::update) {
    return;
  }
  Log::info(QStringLiteral("The user has chosen to update global dependencies."));
  // The platform is checked again whether or not the update succeeded, so the alert can return
  // until the issue is gone or the user dismisses it or quits. Without Composer the callback never
  // runs, and the round ends here.
  startComposerUpdate(true, [this, flow = alive()](bool succeeded) {
    Log::info(QStringLiteral("Dependencies updated successfully: ") +
              (succeeded ? QStringLiteral("true") : QStringLiteral("false")));
    Log::info(QStringLiteral("Re-checking for platform issue(s)..."));
    if (flow.lock()) {
      checkComposerPlatformIssues();
    }
  });
}

void PhpSwitchFlow::showSwitchFailedAlert(const QString& version) {
  if (SwitchFailedAlert::show(version)) {
    fixMyValet();
  }
}

void PhpSwitchFlow::fixMyValet() {
  // The flow is looked up when the repair asks for the switch, not when it starts. Such a switch
  // is refused if the versions are claimed at that moment, and is not kept waiting.
  auto switchBack = [this, flow = alive()](const QString& version) {
    if (flow.lock()) {
      switchToPhpVersion(version);
    }
  };
  if (seams.fixMyValet) {
    seams.fixMyValet(std::move(switchBack));
    return;
  }
  ValetRepair::make(ValetRepair::Environment::current(std::move(switchBack)))->fixMyValet();
}

bool PhpSwitchFlow::startComposerUpdate(bool notify, std::function<void(bool succeeded)> done) {
  // A replacement has to keep the same contract, because completeSwitch() announces the switch
  // itself when it gets false and otherwise leaves that to the callback.
  if (seams.updateGlobalComposer) {
    return seams.updateGlobalComposer(notify, std::move(done));
  }
  // Shared with the locator, which is stored in the window's options and may live longer than this
  // call.
  const auto found = std::make_shared<bool>(false);
  ComposerWindow::Options options;
  options.locateComposer = [found] {
    Paths::detectComposerBinary();
    const std::optional<QString> composer = Paths::composer();
    *found = composer.has_value();
    return composer;
  };
  ComposerWindow::make(std::move(options))->updateGlobalDependencies(notify, std::move(done));
  // Read straight after the update was started, so this relies on the locator having run before
  // updateGlobalDependencies() returns.
  return *found;
}

// Callers run it inside their jobs, on any thread; the switch starts from the main thread.
void PhpSwitchFlow::switchIfAvailable(const QString& version) {
  Jobs::onMainThread(alive(), [this, version] {
    // Availability is judged when the queued call runs, not when the request was made.
    if (php.availablePhpVersions().contains(version)) {
      switchOnceRelinked(version);
      return;
    }
    Log::warning(QStringLiteral("PHP ") + version +
                 QStringLiteral(" is not available, so no switch was started."));
    BetterAlert()
        .withInformation(
            "alert.php_switch_unavailable.title",
            AlertText(QStringLiteral("alert.php_switch_unavailable.subtitle"), {version}))
        .withPrimary("alert.php_switch_unavailable.ok")
        .show();
  });
}
