/*
 * Drives the Composer window from the start of an update to its end and checks what the user sees:
 * console text, status, title, closing, notification, alert and menu. Scripts run in a real shell,
 * while the windows, alerts, menu and notifications are recording doubles. The update reports back
 * through the main thread's event loop, so a test has to pump events until the completion has been
 * called. Several tests watch the shared busy state, which other holders may claim at the same
 * time and which must last until the last of them is done.
 */
#include "app/composer/composer_window.h"

#include "base/alerts/active_alert_presenter.h"
#include "base/jobs/job_pool.h"
#include "base/notifications/active_notification_poster.h"
#include "base/platform_dialect.h"
#include "base/process/active_shell.h"
#include "base/process/real_shell.h"
#include "base/text/localization.h"
#include "php/php_busy_claim.h"
#include "php/php_env.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "support/captured_log.h"
#include "support/fake_composer.h"
#include "support/in_memory_shared_preferences.h"
#include "support/pump_events.h"
#include "support/recording_alert_presenter.h"
#include "support/recording_main_menu.h"
#include "support/recording_notification_poster.h"
#include "support/recording_progress_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;
using Status = ProgressWindow::Status;

// The completion results of all runs in a test gather in `outcomes`, in the order in which the
// runs end.
class ComposerWindowTest : public testing::Test {
protected:
  void SetUp() override { inMemorySharedPreferences(); }

  // Runs the update against `composer` (none: Composer is not installed) and waits for its end.
  void run(const std::optional<QString>& composer, bool notify = true,
           std::chrono::milliseconds timeout = 10s) {
    ComposerWindow::Options options;
    options.timeout = timeout;
    // Closes the window without a pause, so that a test does not wait for the delay.
    options.closeDelay = 0ms;
    options.locateComposer = [composer] { return composer; };
    // Remembers the count, because a test may call run() twice and the second wait must not be
    // satisfied by the first result.
    const size_t before = outcomes.size();
    // Nothing here holds on to the object that make() returns, so it has to keep itself alive
    // until the update is over.
    ComposerWindow::make(options)->updateGlobalDependencies(
        notify, [this](bool succeeded) { outcomes.push_back(succeeded); });
    // Without Composer the completion is not called, and waiting for it would end in a failure.
    if (composer) {
      ASSERT_TRUE(pumpEventsUntil([this, before] { return outcomes.size() > before; }));
    }
    // The menu refresh is queued behind the completion.
    QCoreApplication::processEvents();
  }

  // Uses EXPECT because ASSERT cannot return from a function with a result. With no window it
  // gives null, so callers check the pointer before they use it.
  std::shared_ptr<RecordingProgressWindow> onlyWindow() const {
    EXPECT_EQ(windows->windows.size(), 1U);
    return windows->windows.empty() ? nullptr : windows->windows.front();
  }

  std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  std::shared_ptr<RecordingNotificationPoster> notifications =
      std::make_shared<RecordingNotificationPoster>();
  // The presenter asks this function for the busy state when a window opens and keeps the answer
  // in `busyWhenOpened`.
  std::shared_ptr<RecordingProgressWindowPresenter> windows =
      std::make_shared<RecordingProgressWindowPresenter>(
          [] { return PhpEnv::shared().isBusy.load(); });
  std::vector<bool> outcomes;

private:
  // Declared after the doubles they install, so they are built from finished objects and removed
  // before those are destroyed.
  ActiveAlertPresenter::Override alertGuard{alerts};
  ActiveMainMenu::Override menuGuard{menu};
  ActiveNotificationPoster::Override notificationGuard{notifications};
  ActiveProgressWindowPresenter::Override windowGuard{windows};
  ActiveShell::Override shellGuard{std::make_shared<RealShell>(PlatformDialect::commandShell(),
                                                               QStringLiteral("/usr/bin:/bin"))};
};

TEST_F(ComposerWindowTest, ASuccessShowsTheOutputClosesTheWindowAndNotifies) {
  // A notification needs this preference as well as the `notify` argument, which run() sets by
  // default.
  const ScopedPreference notify(PreferenceName::notifyAboutGlobalComposerStatus, true);
  const FakeComposer composer(
      QStringLiteral("echo 'Changed current directory'; echo 'Nothing to install' >&2"));
  run(composer.path());

  EXPECT_EQ(outcomes, std::vector<bool>{true});
  const auto window = onlyWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title, localized(QStringLiteral("alert.composer_progress.title")));
  // The quoted command comes first, as in a terminal, and the lines from both streams follow.
  EXPECT_EQ(
      window->console,
      "'" + composer.path() + "' global update\nChanged current directory\nNothing to install\n");
  EXPECT_EQ(window->statuses, std::vector<Status>{Status::info});
  EXPECT_TRUE(window->closed);
  ASSERT_EQ(notifications->notifications().size(), 1U);
  EXPECT_EQ(notifications->notifications().front().title,
            localized(QStringLiteral("alert.composer_success.title")));

  // The state is claimed before the window opens and given back by the time the run has ended.
  EXPECT_EQ(windows->busyWhenOpened, std::vector<bool>{true});
  EXPECT_FALSE(PhpEnv::shared().isBusy);
  // The first two calls belong to the start and the last two to the end, when the normal icon
  // returns.
  EXPECT_EQ(menu->calls(),
            (QStringList{QStringLiteral("setBusyImage"), QStringLiteral("rebuildMenu"),
                         QStringLiteral("refreshIcon"), QStringLiteral("rebuildMenu")}));
  EXPECT_TRUE(alerts->alerts().empty());
}

TEST_F(ComposerWindowTest, ThePauseBeforeClosingHoldsNoWorker) {
  const FakeComposer composer(QStringLiteral("echo 'Nothing to install'"));
  ComposerWindow::Options options;
  // Long enough to look into the pause: the test pumps for a tenth of it before it checks that the
  // window is still open.
  options.closeDelay = 1s;
  // Copies the path into the function, so it does not depend on the script object.
  options.locateComposer = [path = composer.path()] { return std::optional<QString>(path); };
  ComposerWindow::make(options)->updateGlobalDependencies(
      false, [this](bool succeeded) { outcomes.push_back(succeeded); });
  // No events have been pumped yet, so the window must open within the call itself.
  const auto window = onlyWindow();
  ASSERT_TRUE(window);
  // Waits for both conditions, since an idle pool alone could also mean that the output has not
  // reached the console yet.
  ASSERT_TRUE(pumpEventsUntil([&] {
    return window->console.contains(QStringLiteral("Nothing to install")) &&
           JobPool::shared().unfinishedJobs() == 0;
  }));
  // The run's end reaches the main thread meanwhile, and the pause begins without a job.
  pumpEventsUntil([] { return false; }, 100ms);
  EXPECT_EQ(JobPool::shared().unfinishedJobs(), 0);
  EXPECT_FALSE(window->closed);
  ASSERT_TRUE(pumpEventsUntil([this] { return !outcomes.empty(); }));
  EXPECT_TRUE(window->closed);
  EXPECT_EQ(outcomes, std::vector<bool>{true});
}

// Each run lacks one of the two conditions for a notification: first the argument, then the
// preference.
TEST_F(ComposerWindowTest, NoNotificationWhenNotAskedForOrSwitchedOff) {
  const FakeComposer composer(QStringLiteral("exit 0"));
  {
    const ScopedPreference notify(PreferenceName::notifyAboutGlobalComposerStatus, true);
    run(composer.path(), false);  // as after a switch
  }
  {
    const ScopedPreference notify(PreferenceName::notifyAboutGlobalComposerStatus, false);
    run(composer.path(), true);
  }
  // Both runs succeed, so the missing notifications cannot be put down to a failure.
  EXPECT_EQ(outcomes, (std::vector<bool>{true, true}));
  EXPECT_TRUE(notifications->notifications().empty());
}

struct FailingRun {
  const char* name;
  const char* script;
  std::chrono::milliseconds timeout;
};

void PrintTo(const FailingRun& run, std::ostream* out) {
  *out << run.name;
}

class ComposerWindowFailure : public ComposerWindowTest,
                              public testing::WithParamInterface<FailingRun> {};

// Whatever ends the script, the window stays open for reading and keeps the output printed before
// the end. No notification is sent, although the preference and the argument both allow one.
TEST_P(ComposerWindowFailure, LeavesTheWindowOpenWithTheFailureTexts) {
  const ScopedPreference notify(PreferenceName::notifyAboutGlobalComposerStatus, true);
  const FakeComposer composer(QString::fromUtf8(GetParam().script));
  CapturedLog log;
  run(composer.path(), true, GetParam().timeout);

  EXPECT_EQ(outcomes, std::vector<bool>{false});
  const auto window = onlyWindow();
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->closed);
  // The caution follows the opening status; it is added once and the first entry stays.
  EXPECT_EQ(window->statuses, (std::vector<Status>{Status::info, Status::caution}));
  EXPECT_EQ(window->title, localized(QStringLiteral("alert.composer_failure.title")));
  EXPECT_EQ(window->description, localized(QStringLiteral("alert.composer_failure.info")));
  EXPECT_TRUE(window->console.contains(QStringLiteral("Problem 1")));
  EXPECT_TRUE(notifications->notifications().empty());
  EXPECT_FALSE(PhpEnv::shared().isBusy);
  // Skips the two calls from the start, setBusyImage and rebuildMenu.
  EXPECT_EQ(menu->calls().mid(2),
            (QStringList{QStringLiteral("refreshIcon"), QStringLiteral("rebuildMenu")}));
  EXPECT_TRUE(log.qText().contains(QStringLiteral("[E] Composer's global update")));
}

// Each script prints its problem before it ends, so the console has something to keep. In the last
// row the limit of 300 ms cuts off a sleep of 30 s.
INSTANTIATE_TEST_SUITE_P(
    Runs, ComposerWindowFailure,
    testing::Values(FailingRun{"exit_status", "echo 'Problem 1' >&2; exit 2", 10s},
                    FailingRun{"signal", "echo 'Problem 1'; kill -KILL $$", 10s},
                    FailingRun{"time_out", "echo 'Problem 1'; sleep 30", 300ms}),
    [](const testing::TestParamInfo<FailingRun>& info) { return std::string(info.param.name); });

TEST_F(ComposerWindowTest, WithoutComposerOnlyTheAlertIsShown) {
  run(std::nullopt);
  // run() had no completion to wait for, so this gives queued work one more chance to appear
  // before the checks that nothing else happened.
  QCoreApplication::processEvents();

  ASSERT_EQ(alerts->alerts().size(), 1U);
  EXPECT_EQ(alerts->alerts().front().title,
            localized(QStringLiteral("alert.composer_missing.title")));
  EXPECT_TRUE(windows->windows.empty());
  // Empty, not false: the completion is left out altogether when there is nothing to run.
  EXPECT_TRUE(outcomes.empty());
  EXPECT_TRUE(menu->calls().isEmpty());
  EXPECT_FALSE(PhpEnv::shared().isBusy);
}

TEST_F(ComposerWindowTest, RunsBesideAnotherHolderOfTheBusyState) {
  const FakeComposer composer(QStringLiteral("exit 0"));
  {
    // Held across the whole update. The end of the run may give up only its own claim, and the
    // state clears when this one goes out of scope.
    const PhpBusyClaim other;
    run(composer.path());
    EXPECT_TRUE(PhpEnv::shared().isBusy) << "the other holder's state was taken away";
  }
  EXPECT_EQ(outcomes, std::vector<bool>{true});
  EXPECT_FALSE(PhpEnv::shared().isBusy);
}

class ComposerWindowBesideASwitch : public ComposerWindowTest,
                                    public testing::WithParamInterface<bool> {};

// A switch overlaps the update either way round; the switch ends first. It is granted its claim,
// and the busy state lasts until the update has ended too.
TEST_P(ComposerWindowBesideASwitch, NeitherRefusesTheSwitchNorLosesTheBusyState) {
  const bool switchFirst = GetParam();
  const FakeComposer composer(
      QStringLiteral("while [ ! -e \"${0%/*}/release\" ]; do sleep 0.02; done"));
  // An optional lets the claim begin before or after the update starts and end at a chosen point
  // through reset().
  std::optional<PhpBusyClaim> switching;
  if (switchFirst) {
    switching.emplace();
    ASSERT_TRUE(*switching);
  }
  ComposerWindow::Options options;
  options.closeDelay = 0ms;
  options.locateComposer = [&composer] { return composer.path(); };
  ComposerWindow::make(options)->updateGlobalDependencies(
      false, [this](bool succeeded) { outcomes.push_back(succeeded); });
  if (!switchFirst) {
    // Taken while the update already holds the busy state, and it must be granted all the same.
    switching.emplace();
    EXPECT_TRUE(*switching) << "the running update refused the switch";
  }
  switching.reset();
  EXPECT_TRUE(PhpEnv::shared().isBusy) << "the switch's end cleared the busy state of the update";

  // Creating the file lets the script's loop end. The busy check above has to come before this,
  // while the update is certainly still running.
  QFile release(composer.file(QStringLiteral("release")));
  ASSERT_TRUE(release.open(QIODevice::WriteOnly));
  release.close();
  ASSERT_TRUE(pumpEventsUntil([this] { return !outcomes.empty(); }));
  EXPECT_EQ(outcomes, std::vector<bool>{true});
  EXPECT_FALSE(PhpEnv::shared().isBusy);
}

// Bool() supplies false and true, so both orders run.
INSTANTIATE_TEST_SUITE_P(Orders, ComposerWindowBesideASwitch, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "switchFirst" : "updateFirst");
                         });

TEST_F(ComposerWindowTest, GoesAwayWithItsPerformanceLineOnceTheRunHasEnded) {
  const FakeComposer composer(QStringLiteral("exit 0"));
  // The line with the [P] mark is captured at this verbosity.
  CapturedLog log(Log::Verbosity::performance);
  run(composer.path());
  // A count of 1 leaves the presenter's list as the sole owner, so the Composer window has dropped
  // its reference. The test takes no copy through onlyWindow(), which would keep the count at 2.
  ASSERT_TRUE(pumpEventsUntil([&] { return windows->windows.front().use_count() == 1; }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(log.qText().contains(QStringLiteral("[P] deinit: Corvane.ComposerWindow.deinit")));
}

}  // namespace
