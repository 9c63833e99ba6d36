/*
 * Keeps the launch and switch counts and the last chosen PHP version in the user defaults, and
 * decides from them whether a reminder is due. The evaluating methods return early when none is,
 * and otherwise queue the alert through Jobs::onMainThread, so it opens in a job of its own. The
 * answers go back into the same defaults, or on to the URL opener or the active PHP switch. The
 * constructor fills in absent dependencies, so the methods call them without checking.
 */
#include "app/usage/stats.h"

#include "app/switch/php_switch_protocol.h"
#include "app/ui_interfaces/url_opener.h"
#include "base/alerts/better_alert.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/preferences.h"
#include "base/text/constants.h"
#include "php/php_env.h"

#include <QCoreApplication>
#include <QPointer>

#include <limits>
#include <utility>

namespace {

// Reading and writing are separate steps without a lock, so the count relies on calls staying on
// one thread.
void increment(const QString& key) {
  const auto defaults = ActiveUserDefaults::shared();
  defaults->set(
      key, QVariant::fromValue<qint64>(Stats::saturatingIncrement(defaults->integerForKey(key))));
}

std::optional<QString> activeVersion() {
  const auto installation = PhpEnv::shared().currentInstall();
  if (!installation || !installation->version()) {
    return std::nullopt;
  }
  return installation->version()->shortText();
}

}  // namespace

Stats& Stats::shared() {
  static Stats instance;
  return instance;
}

Stats::Stats(Dependencies dependencies) : dependencies(std::move(dependencies)) {
  // The parameter has the same name as the member and has already been moved from, so `this->` is
  // needed to test and fill the member.
  if (!this->dependencies.bundleIdentifier) {
    this->dependencies.bundleIdentifier = [] { return QCoreApplication::applicationName(); };
  }
  if (!this->dependencies.linkedVersion) {
    this->dependencies.linkedVersion = &activeVersion;
  }
}

std::int64_t Stats::saturatingIncrement(std::int64_t value) {
  // Compared before adding, because signed overflow is undefined: 41 becomes 42, while the largest
  // value is returned as it is.
  return value == std::numeric_limits<std::int64_t>::max() ? value : value + 1;
}

std::int64_t Stats::timesLaunched() {
  return ActiveUserDefaults::shared()->integerForKey(PreferenceKey::timesLaunched);
}

std::int64_t Stats::timesSwitchedVersions() {
  return ActiveUserDefaults::shared()->integerForKey(PreferenceKey::timesSwitchedVersions);
}

void Stats::incrementLaunchCount() const {
  increment(PreferenceKey::timesLaunched);
}

void Stats::incrementSuccessfulSwitchCount() const {
  increment(PreferenceKey::timesSwitchedVersions);
}

void Stats::evaluateSponsorMessageShouldBeDisplayed() {
  // The match is case-sensitive and finds "beta" anywhere in the identifier.
  if (dependencies.bundleIdentifier().contains(QStringLiteral("beta"))) {
    Log::info(QStringLiteral("Sponsor messages never apply to beta builds."));
    return;
  }
  if (ActiveUserDefaults::shared()->boolForKey(PreferenceKey::didSeeSponsorEncouragement)) {
    Log::info(QStringLiteral("Awesome, the user has already seen the sponsor message."));
    return;
  }
  if (sponsorAlertPending) {
    return;
  }
  const std::int64_t launched = timesLaunched();
  const std::int64_t switched = timesSwitchedVersions();
  // One counter above its threshold is enough: 7 launches with 0 switches queues the alert, while
  // 6 launches with 39 switches is still too soon.
  if (launched > launchThreshold || switched > switchThreshold) {
    sponsorAlertPending = true;
    // The job holds a bare `this`, so the object must outlive it; the instance from shared() lives
    // until the process exits.
    Jobs::onMainThread([this] { showSponsorEncouragement(); });
    return;
  }
  Log::info(QStringLiteral("It is too soon to see the sponsor message (launched ") +
            QString::number(launched) + QStringLiteral(" times, switched ") +
            QString::number(switched) + QStringLiteral(" times)."));
}

void Stats::showSponsorEncouragement() {
  const int response =
      BetterAlert()
          .withInformation(QStringLiteral("startup.sponsor_encouragement.title"),
                           QStringLiteral("startup.sponsor_encouragement.subtitle"),
                           QStringLiteral("startup.sponsor_encouragement.desc"))
          .withPrimary(QStringLiteral("startup.sponsor_encouragement.accept"))
          .withSecondary(QStringLiteral("startup.sponsor_encouragement.skip"))
          .withTertiary(QString(),
                        [](BetterAlertVC& alert) {
                          // Closing with the third response keeps the first-button test below from
                          // opening the donation page as well.
                          alert.closeWithResponse(ModalResponse::thirdButton);
                          ActiveUrlOpener::shared()->open(Constants::sponsorUrl());
                        })
          .show();
  if (response == ModalResponse::firstButton) {
    Log::info(
        QStringLiteral("The user is an absolute badass for choosing this option. Thank you."));
    ActiveUrlOpener::shared()->open(Constants::donationUrl());
  }
  // Stored whichever button was chosen, so skipping also ends the reminder for good. It is written
  // before the pending flag is cleared, so a later evaluation stops at the stored value.
  ActiveUserDefaults::shared()->set(PreferenceKey::didSeeSponsorEncouragement, true);
  sponsorAlertPending = false;
}

void Stats::evaluateLastLinkedPhpVersion() const {
  const std::optional<QString> current = dependencies.linkedVersion();
  if (!current) {
    return;
  }
  const auto defaults = ActiveUserDefaults::shared();
  // A missing value and a stored empty one are treated alike, as a first run: the current version
  // becomes the baseline and no alert is shown.
  const QString last =
      defaults->stringForKey(PreferenceKey::lastGlobalPhpVersion).value_or(QString());
  if (last.isEmpty()) {
    defaults->set(PreferenceKey::lastGlobalPhpVersion, *current);
    Log::info(QStringLiteral("Persisting the currently linked PHP version (first time only)."));
    return;
  }
  Log::info(QStringLiteral("Previously, the globally linked PHP version was: ") + last +
            QStringLiteral("."));
  // With 8.2 stored and 8.3 linked the code goes on to the alert. The stored value is not changed
  // here, so the mismatch is found again on the next evaluation until the user settles it.
  if (last == *current) {
    return;
  }
  Log::info(QStringLiteral("Currently, that version is: ") + *current +
            QStringLiteral(". This is a mismatch."));
  // Both versions are captured by value because the job can run after this method and its locals
  // are gone.
  Jobs::onMainThread([current = *current, last] { showVersionMismatchAlert(current, last); });
}

void Stats::showVersionMismatchAlert(const QString& current, const QString& last) {
  BetterAlert()
      .withInformation(
          QStringLiteral("startup.version_mismatch.title"),
          AlertText(QStringLiteral("startup.version_mismatch.subtitle"), {current, last}),
          QStringLiteral("startup.version_mismatch.desc"))
      .withPrimary(
          AlertText(QStringLiteral("startup.version_mismatch.button_switch_back"), {last}),
          [last](BetterAlertVC& alert) {
            alert.closeWithResponse(1);
            // Queued instead of called, so this handler can return first. The defaults need no
            // write, since `last` came from there.
            Jobs::onMainThread([last] { ActivePhpSwitch::shared()->switchIfAvailable(last); });
          })
      .withTertiary(AlertText(QStringLiteral("startup.version_mismatch.button_stay"), {current}),
                    [current](BetterAlertVC& alert) {
                      // Accepts the linked version as the new baseline, so the next evaluation
                      // finds no mismatch.
                      ActiveUserDefaults::shared()->set(PreferenceKey::lastGlobalPhpVersion,
                                                        current);
                      alert.closeWithResponse(1);
                    })
      .show();
}
