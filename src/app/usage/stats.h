#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The usage counters and remembered facts in the user defaults, and the two reminders built on
// them: the one-time sponsor encouragement, and the offer to switch back when the linked PHP
// version is not the one the user last chose. Main thread; the alerts are shown in jobs of their
// own, after the call that started them has returned.
//
// Counters stop at the largest signed 64-bit value instead of wrapping around.
class Stats {
public:
  struct Dependencies {
    // The application's identifier; a "beta" in it silences the sponsor message. Empty when
    // there is none. QCoreApplication::applicationName() unless given.
    std::function<QString()> bundleIdentifier;
    // The linked PHP version as major.minor, or nothing when none is known. The active
    // installation of PhpEnv::shared() unless given.
    std::function<std::optional<QString>()> linkedVersion;
  };

  static Stats& shared();

  explicit Stats(Dependencies dependencies = {});
  Stats(const Stats&) = delete;
  Stats& operator=(const Stats&) = delete;

  // The start-up raises this once it has passed every environment check.
  void incrementLaunchCount() const;
  // After a validated global switch.
  void incrementSuccessfulSwitchCount() const;

  void evaluateSponsorMessageShouldBeDisplayed();
  void evaluateLastLinkedPhpVersion() const;

  void showSponsorEncouragement();
  static void showVersionMismatchAlert(const QString& current, const QString& last);

  static std::int64_t timesLaunched();
  static std::int64_t timesSwitchedVersions();

  // One more, unless already at the largest value.
  static std::int64_t saturatingIncrement(std::int64_t value);

  static constexpr std::int64_t launchThreshold = 6;   // shown from the 7th launch on
  static constexpr std::int64_t switchThreshold = 39;  // shown from the 40th switch on

private:
  Dependencies dependencies;
  // Set from the moment the sponsor alert is queued until it has been seen, so two evaluations
  // before the first alert closes show it once.
  bool sponsorAlertPending = false;
};
