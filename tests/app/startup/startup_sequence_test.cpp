/*
 * Drives StartupSequence on the in-memory machine, with the services it calls replaced by
 * callbacks that write down their names. A test prepares the machine and the alert answers first,
 * then makes a sequence and hands it to the fixture's run, which starts it, pumps the main thread
 * until the expected ending and returns the log lines. The checks then compare that log with the
 * recorded steps, exit statuses, alerts, menu calls and the launch counter. Because the recorded
 * exit returns, code after an exit still runs here.
 */
#include "app/startup/startup_sequence.h"

#include "base/settings/preferences.h"
#include "base/text/localization.h"
#include "startup_test_machine.h"
#include "support/captured_log.h"
#include "support/pump_events.h"
#include "support/qt_printers.h"
#include "support/recorded_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// What the sequence asked of the rest of the application, in order, from any thread, and what
// it handed over on the main thread.
struct RecordedSteps : RecordedEvents {
  std::vector<Application> applications;  // main thread
  std::vector<int> exits;                 // main thread
};

// Each recording callback holds its own share of the record, so a job that finishes late still
// writes to a live object.
StartupServices recordingServices(const std::shared_ptr<RecordedSteps>& record) {
  auto step = [record](const char* name) {
    return [record, name] { record->add(QString::fromLatin1(name)); };
  };
  // The callback returns a reference, so it keeps the manager alive itself, and repeated calls get
  // the same one.
  auto environment = std::make_shared<EnvironmentManager>();
  StartupServices services;
  services.environment = [environment]() -> EnvironmentManager& { return *environment; };
  services.checkForWarnings = step("checkForWarnings");
  services.updatePhpConfigWatcher = [record](bool force) {
    record->add(force ? QStringLiteral("updatePhpConfigWatcher(true)")
                      : QStringLiteral("updatePhpConfigWatcher(false)"));
  };
  // The list is stored before the step is added, so whoever sees the step finds the list in place.
  services.setDetectedApplications = [record](std::vector<Application> applications) {
    record->applications = std::move(applications);
    record->add(QStringLiteral("setDetectedApplications"));
  };
  services.loadGlobalHotkey = step("loadGlobalHotkey");
  services.refreshActiveInstallation = step("refreshActiveInstallation");
  services.evaluateSponsorMessage = step("evaluateSponsorMessage");
  services.showOnboarding = step("showOnboarding");
  services.checkForUpdates = step("checkForUpdates");
  services.evaluateLastLinkedPhpVersion = step("evaluateLastLinkedPhpVersion");
  // Exits go to their own list and not among the steps, which lets a test check that no step ran
  // although an exit did.
  services.exitProcess = [record](int status) { record->exits.push_back(status); };
  return services;
}

// Whether `expected` appears in `lines` in this order, other lines allowed in between.
::testing::AssertionResult inOrder(const QStringList& lines, const QStringList& expected) {
  // Index of the first line that may still match. It only moves forward, which is what enforces
  // the order.
  qsizetype from = 0;
  for (const auto& line : expected) {
    // Compares whole lines, so an expected text that is only part of a log line counts as missing.
    const qsizetype found = lines.indexOf(line, from);
    if (found < 0) {
      return ::testing::AssertionFailure()
             << "missing in order: " << line.toStdString() << "\nin:\n"
             << lines.join(QLatin1Char('\n')).toStdString();
    }
    // Steps past the match, so one line can't serve two expectations: {a, b, a} satisfies {a, a}
    // with indexes 0 and 2, while {b, b} fails because the second search starts at 2.
    from = found + 1;
  }
  return ::testing::AssertionSuccess();
}

const QString ready = QStringLiteral("Corvane is ready to serve!");

class StartupSequenceTest : public testing::Test {
protected:
  // Starts the sequence and pumps the main thread until the passed sequence has ended, or with
  // `exits`, until the process would have ended that many times (a test's exit returns). The
  // run's job has ended too when this returns.
  QStringList run(StartupSequence& sequence, std::size_t exits = 0) {
    // Has to exist before startup() is called, or the first lines would be lost.
    CapturedLog log;
    sequence.startup();
    // Polls the future with a zero wait instead of blocking on it, since the main thread must keep
    // turning for the steps that are handed over there.
    const bool ended = pumpEventsUntil([&] {
      // A failed start doesn't reach evaluateLastLinkedPhpVersion, the last step of a passed one,
      // so such a test has to name the number of exits to wait for.
      const bool done = exits > 0
                            ? record->exits.size() >= exits
                            : record->count(QStringLiteral("evaluateLastLinkedPhpVersion")) > 0;
      return done &&
             sequence.latestRun().wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // Not an ASSERT, which can't be used in a function that returns a value. After a time-out the
    // log is still returned, so the later checks show how far the run came.
    EXPECT_TRUE(ended);
    // The timer is made in a later turn of the main thread, the onboarding job likewise.
    pumpEventsUntil([&] { return exits > 0 || sequence.refreshTimerRunning(); });
    QCoreApplication::processEvents();
    return log.qText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  qint64 timesLaunched() const {
    return machine.defaults->integerForKey(QStringLiteral("times_launched"));
  }

  // Outlives the sequence, which is a local of the test body, so the doubles are still in place
  // while the sequence is destroyed.
  StartupTestMachine machine;
  std::shared_ptr<RecordedSteps> record = std::make_shared<RecordedSteps>();
};

TEST_F(StartupSequenceTest, AFirstLaunchRunsThePassedSequenceInOrder) {
  // A set has no order, so the order of the names in the log and the list comes from the sequence.
  machine.launcher->installed = {QStringLiteral("Visual Studio Code"), QStringLiteral("iTerm")};
  StartupSequence sequence(recordingServices(record));

  const QStringList log = run(sequence);

  EXPECT_TRUE(inOrder(
      log, {
               QStringLiteral(
                   "Corvane has determined the application has successfully passed all checks."),
               QStringLiteral("[BREW] The app has probably been installed directly."),
               QStringLiteral("[BREW] The app will be using the `nginx` formula."),
               QStringLiteral("Corvane has extracted the version number of Valet: 4.1.2"),
               QStringLiteral("Determining broken PHP-FPM..."),
               QStringLiteral("Setting up watchers..."),
               QStringLiteral("Detecting applications..."),
               QStringLiteral("Detected applications: [\"Visual Studio Code\", \"iTerm\"]"),
               QStringLiteral("The services manager knows about 3 services."),
               QStringLiteral("Should present the first launch screen!"),
               ready,
           }));
  // The two jobs that may land anywhere are taken out, and the rest is compared exactly. An extra,
  // repeated or swapped step fails, and so would an early refreshActiveInstallation from the
  // timer.
  QStringList ordered = record->all();
  ordered.removeAll(QStringLiteral("checkForWarnings"));  // a job of its own, not awaited
  ordered.removeAll(QStringLiteral("showOnboarding"));    // likewise
  EXPECT_EQ(ordered, (QStringList{"updatePhpConfigWatcher(false)", "setDetectedApplications",
                                  "loadGlobalHotkey", "evaluateSponsorMessage", "checkForUpdates",
                                  "evaluateLastLinkedPhpVersion"}));
  // The jobs taken out above may still be under way, so they are waited for. Asking for exactly 1
  // also catches a job that was started twice before the check.
  EXPECT_TRUE(pumpEventsUntil([&] {
    return record->count(QStringLiteral("checkForWarnings")) == 1 &&
           record->count(QStringLiteral("showOnboarding")) == 1;
  }));
  EXPECT_EQ(record->applications.size(), 2U);
  EXPECT_TRUE(inOrder(machine.menu->calls(), {"setBusyImage", "refreshIcon", "rebuildMenu"}));
  EXPECT_EQ(timesLaunched(), 1);
  EXPECT_TRUE(machine.alerts->alerts().empty());
}

TEST_F(StartupSequenceTest, ALaterLaunchIsCountedAndShowsNoOnboarding) {
  // Stands for one earlier launch: the run raises the counter from 1 to 2, and the first launch
  // screen belongs only to the step from 0 to 1.
  machine.defaults->set(QStringLiteral("times_launched"), 1);
  StartupSequence sequence(recordingServices(record));

  const QStringList log = run(sequence);

  EXPECT_EQ(timesLaunched(), 2);
  EXPECT_FALSE(log.contains(QStringLiteral("Should present the first launch screen!")));
  EXPECT_EQ(record->count(QStringLiteral("showOnboarding")), 0);
  EXPECT_TRUE(log.contains(QStringLiteral("Detected applications: []")));
}

TEST_F(StartupSequenceTest, AFailedCheckThenCloseEndsWithStatusOne) {
  machine.files->remove(QStringLiteral("/usr/local/bin/php"));
  // Answers are used in the order of the alerts: the first dismisses the failed check's alert, the
  // second picks Close in the cannot-start alert.
  machine.alerts->answerWith({AlertButtonRole::primary, AlertButtonRole::secondary});
  StartupSequence sequence(recordingServices(record));

  const QStringList log = run(sequence, 1);

  EXPECT_EQ(record->exits, std::vector<int>{1});
  // Stops the test here when an alert is missing, as the lines below index into the list.
  ASSERT_EQ(machine.alerts->alerts().size(), 2U);
  EXPECT_EQ(machine.alerts->alerts()[0].title,
            localized(QStringLiteral("startup.errors.php_binary.title")));
  const BetterAlertContent& cannotStart = machine.alerts->alerts()[1];
  EXPECT_EQ(cannotStart.title, localized(QStringLiteral("alert.cannot_start.title")));
  EXPECT_EQ(cannotStart.primary.text, localized(QStringLiteral("alert.cannot_start.retry")));
  EXPECT_EQ(cannotStart.secondary.text, localized(QStringLiteral("alert.cannot_start.close")));
  EXPECT_TRUE(record->all().isEmpty());
  EXPECT_FALSE(log.contains(ready));
  // A launch that fails its checks must not be counted, or the user would miss the first launch
  // screen later.
  EXPECT_EQ(timesLaunched(), 0);
}

TEST_F(StartupSequenceTest, MissingHomebrewEndsFromItsOwnAlert) {
  machine.files->remove(QStringLiteral("/usr/local/bin/brew"));
  // The test's exit returns, so the cannot-start alert still follows; close it too.
  machine.alerts->answerWith({AlertButtonRole::primary, AlertButtonRole::secondary});
  StartupSequence sequence(recordingServices(record));

  // Waits for both exits, one from the Homebrew alert and one from Close. With 1 the run could
  // return before the second was recorded.
  run(sequence, 2);

  EXPECT_EQ(record->exits, (std::vector<int>{1, 1}));
  EXPECT_EQ(machine.alerts->alerts()[0].title,
            localized(QStringLiteral("alert.homebrew_missing.title")));
}

// Answers as the user does who mends the machine while the cannot-start alert is open, then
// chooses Retry.
class MendingPresenter : public AlertPresenter {
public:
  MendingPresenter(std::shared_ptr<RecordingAlertPresenter> recording, std::function<void()> mend)
      : recording(std::move(recording)), mend(std::move(mend)) {}

  // The mend comes before the answer is returned, so the checks that Retry starts already see the
  // repaired machine. The alert is still passed on, which keeps it in the recorded list.
  int showModal(const BetterAlertContent& alert) override {
    if (alert.title == localized(QStringLiteral("alert.cannot_start.title"))) {
      mend();
    }
    return recording->showModal(alert);
  }
  void showSheet(QObject* window, const ConfirmationContent& confirmation) override {
    recording->showSheet(window, confirmation);
  }

private:
  std::shared_ptr<RecordingAlertPresenter> recording;
  std::function<void()> mend;
};

// Valet 1.9 fails the version check and brings up two alerts. The second one triggers the mend to
// 4.1.2, and the next pass succeeds.
TEST_F(StartupSequenceTest, RetryAfterTheFaultIsMendedPassesOnce) {
  machine.setValetAnswer("Laravel Valet 1.9\n");
  // Laid over the machine's own presenter for this test only, and made before the sequence so that
  // it is still there when the sequence goes.
  const ActiveAlertPresenter::Override presenter(std::make_shared<MendingPresenter>(
      machine.alerts, [this] { machine.setValetAnswer("Laravel Valet 4.1.2\n"); }));
  StartupSequence sequence(recordingServices(record));

  const QStringList log = run(sequence);

  EXPECT_EQ(log.count(QStringLiteral("[FAIL] valet version is supported")), 1);
  EXPECT_EQ(log.count(ready), 1);
  EXPECT_EQ(machine.alerts->alerts().size(), 2U);
  EXPECT_EQ(record->count(QStringLiteral("loadGlobalHotkey")), 1);
  EXPECT_EQ(timesLaunched(), 1);
  // One busy image for each pass, while the launch and the hotkey above count once because only
  // the second pass got that far.
  EXPECT_EQ(machine.menu->calls().count(QStringLiteral("setBusyImage")), 2);
  EXPECT_TRUE(record->exits.empty());
}

TEST_F(StartupSequenceTest, TheRefreshTimerRepeats) {
  // A short interval lets three ticks arrive after roughly 60 ms. The counts are checked as at
  // least 3, since more ticks may come in before the check.
  StartupSequence sequence(recordingServices(record), std::chrono::milliseconds(20));
  run(sequence);

  EXPECT_TRUE(sequence.refreshTimerRunning());
  EXPECT_TRUE(pumpEventsUntil([&] { return sequence.refreshCount() >= 3; }));
  EXPECT_GE(record->count(QStringLiteral("refreshActiveInstallation")), 3);
}

// Needs no machine, as the text is built by a static function. It covers the empty list and shows
// that both application types are written alike, quoted and parted by a comma and a space.
TEST(StartupSequenceText, ListsTheApplicationsItFound) {
  EXPECT_EQ(StartupSequence::applicationListText({}), QStringLiteral("[]"));
  EXPECT_EQ(StartupSequence::applicationListText(
                {Application(QStringLiteral("PhpStorm"), Application::AppType::editor),
                 Application(QStringLiteral("Fork"), Application::AppType::userSupplied)}),
            QStringLiteral("[\"PhpStorm\", \"Fork\"]"));
}

}  // namespace
