/*
 * Follows a switch of the global PHP version from the claim of the busy flag to the completion
 * callback. The steps, the delegate and the switch all meet in one trace, which notes each event
 * together with the state of the flag at that moment, so a test can compare both the order and the
 * span of the claim in one list. The switch runs in a job while the test thread pumps events. Two
 * tests set a step to null to let the switch use its own in place of the traced one.
 */
#include "php/global_switch.h"

#include "base/settings/preferences.h"
#include "php/php_env.h"
#include "php/php_switcher_delegate.h"
#include "php/php_test_environment.h"
#include "php/watch/active_php_config_watcher.h"
#include "support/captured_log.h"
#include "support/pump_events.h"
#include "support/recorded_events.h"
#include "support/recording_main_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

using testing::HasSubstr;

// Everything the road did, in order, with whether the busy flag was held at each step.
class Trace : public RecordedEvents {
public:
  // A step without the suffix ran while the flag was free, so "didComplete 8.1" in an expected
  // list also states that the flag had been let go by then.
  void note(const QString& step, bool busy) {
    add(step + (busy ? QStringLiteral(" (busy)") : QString()));
  }
};

class TracingDelegate : public PhpSwitcherDelegate {
public:
  TracingDelegate(Trace& trace, PhpEnv& php) : trace(trace), php(php) {}
  void switchDidStart() override { trace.note(QStringLiteral("didStart"), php.isBusy.load()); }
  void switchDidComplete(const QString& version) override {
    trace.note(QStringLiteral("didComplete ") + version, php.isBusy.load());
    if (claimAtCompletion) {
      // The next switch, chosen the moment the menu shows the result.
      nextSwitch.emplace(php);
    }
  }

  bool claimAtCompletion = false;
  // Optional, so that the claim outlasts the callback that made it and the test decides when to
  // drop it.
  std::optional<PhpBusyClaim> nextSwitch;

private:
  Trace& trace;
  PhpEnv& php;
};

class GlobalSwitchTest : public testing::Test {
protected:
  // The order is the one the switch takes: perform, read the installation, restart the watchers.
  // The first step notes itself before it throws, so a failed switch still shows up in the trace.
  GlobalSwitch::Steps tracedSteps() {
    return {
        [this](const QString& version) {
          trace.note(QStringLiteral("perform ") + version, php.isBusy.load());
          if (switchFails) {
            throw std::runtime_error("brew went away");
          }
        },
        [this] { trace.note(QStringLiteral("readInstallation"), php.isBusy.load()); },
        [this] { trace.note(QStringLiteral("restartWatchers"), php.isBusy.load()); },
    };
  }

  // Parts of the road need the main thread, so this thread keeps its event loop going meanwhile.
  // The result is false when someone else holds the busy flag and true when the switch ran, even
  // if its first step threw.
  bool switchInJob(const QString& version) {
    return runInJobPumpingEvents(
        [this, version] { return GlobalSwitch(php, tracedSteps()).switchAndWait(version); });
  }

  PhpTestEnvironment env;
  PhpEnv php;
  Trace trace;
  bool switchFails = false;
  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  ActiveMainMenu::Override menuGuard{menu};
  std::shared_ptr<TracingDelegate> delegate = std::make_shared<TracingDelegate>(trace, php);
};

TEST_F(GlobalSwitchTest, HoldsTheFlagThroughTheSwitchAndLetsItGoBeforeTheCompletion) {
  php.setDelegate(delegate);
  EXPECT_TRUE(switchInJob(QStringLiteral("8.1")));

  EXPECT_EQ(trace.all(),
            (QStringList{"didStart (busy)", "perform 8.1 (busy)", "readInstallation (busy)",
                         "restartWatchers (busy)", "didComplete 8.1"}));
  EXPECT_EQ(menu->calls(), (QStringList{"setBusyImage", "refreshIcon", "rebuildMenu"}));
  EXPECT_FALSE(php.isBusy.load());
}

TEST_F(GlobalSwitchTest, ASwitchWhileTheFlagIsHeldDoesNothingAndLeavesTheHoldersFlag) {
  php.setDelegate(delegate);
  {
    const PhpBusyClaim repair(php);  // the start-up pool repair
    CapturedLog log;
    EXPECT_FALSE(switchInJob(QStringLiteral("8.1")));
    EXPECT_THAT(log.text(), HasSubstr("another switch or repair of the PHP versions is running"));
    EXPECT_TRUE(php.isBusy.load());
  }
  // The claim ended with the block above. The flag was still set inside the block, after the
  // refused switch, so it was the holder that cleared it.
  EXPECT_FALSE(php.isBusy.load());
  EXPECT_TRUE(trace.all().isEmpty());
  EXPECT_TRUE(menu->calls().isEmpty());
}

TEST_F(GlobalSwitchTest, ASwitchThatThrowsStillEndsTheRoadAndReleasesTheFlag) {
  php.setDelegate(delegate);
  switchFails = true;
  CapturedLog log;
  EXPECT_TRUE(switchInJob(QStringLiteral("7.4")));
  EXPECT_THAT(log.text(), HasSubstr("[E] The switch to PHP 7.4 stopped: brew went away"));
  // The list is the same as for a switch that worked. The installation is read again and the
  // watchers restarted after a failure too, and the delegate still hears of the end.
  EXPECT_EQ(trace.all(),
            (QStringList{"didStart (busy)", "perform 7.4 (busy)", "readInstallation (busy)",
                         "restartWatchers (busy)", "didComplete 7.4"}));
  EXPECT_FALSE(php.isBusy.load());
}

TEST_F(GlobalSwitchTest, AClaimTakenAtTheCompletionIsNeverClearedByTheEndingSwitch) {
  php.setDelegate(delegate);
  delegate->claimAtCompletion = true;
  EXPECT_TRUE(switchInJob(QStringLiteral("8.2")));
  // Two things are asked: that the callback made a claim, and that the claim got the flag. With
  // the flag still held by the ending switch, the second would be false.
  ASSERT_TRUE(delegate->nextSwitch && *delegate->nextSwitch);
  EXPECT_TRUE(php.isBusy.load());
  delegate->nextSwitch.reset();
  EXPECT_FALSE(php.isBusy.load());
}

TEST_F(GlobalSwitchTest, WithoutADelegateTheRoadRunsAndTheFlagGoesBack) {
  EXPECT_TRUE(switchInJob(QStringLiteral("8.1")));
  EXPECT_EQ(trace.all(), (QStringList{"perform 8.1 (busy)", "readInstallation (busy)",
                                      "restartWatchers (busy)"}));
  EXPECT_FALSE(php.isBusy.load());
}

// A quit that waited for the relink drops what follows it on the main thread, where the menu
// validates the switch: the version the relink linked is recorded with it, and only when it took.
TEST_F(GlobalSwitchTest, TheLinkedVersionIsRecordedWithTheRelinkWhenItTook) {
  // The switch asks for 8.1. With 8.1.27 linked it took, and "8.1" is recorded; with 8.2.3 linked
  // it did not, and the invalid QVariant stands for no stored value.
  const struct {
    const char* linkedAfterwards;
    QVariant recorded;
  } cases[] = {{"8.1.27", QStringLiteral("8.1")}, {"8.2.3", QVariant()}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.linkedAfterwards);
    // Clears what the first round recorded, which would otherwise still be there when the second
    // expects nothing.
    env.defaults->remove(PreferenceKey::lastGlobalPhpVersion);
    env.setLinkedVersion(QString::fromUtf8(each.linkedAfterwards));
    GlobalSwitch::Steps steps = tracedSteps();
    steps.readActiveInstallation = nullptr;
    EXPECT_TRUE(runInJobPumpingEvents(
        [this, steps] { return GlobalSwitch(php, steps).switchAndWait(QStringLiteral("8.1")); }));
    EXPECT_EQ(env.defaults->storedValues().value(PreferenceKey::lastGlobalPhpVersion),
              each.recorded);
  }
}

TEST_F(GlobalSwitchTest, TheStandardWatcherStepMovesTheInstalledWatcher) {
  GlobalSwitch::Steps steps = tracedSteps();
  // With no step given, the switch turns to the watcher installed by the override below, and the
  // log line shows that it was reached.
  steps.restartWatchers = nullptr;
  const ActivePhpConfigWatcher::Override watcher(std::make_shared<PhpConfigWatcherOwner>());
  CapturedLog log(Log::Verbosity::warning);
  runInJobPumpingEvents(
      [&] { return GlobalSwitch(php, steps).switchAndWait(QStringLiteral("8.1")); });
  // Under the in-memory file system the owner only says that it stays off.
  EXPECT_THAT(log.text(), HasSubstr("FS watcher is disabled when using testable filesystem."));
}

}  // namespace
