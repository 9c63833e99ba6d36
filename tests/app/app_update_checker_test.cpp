/*
 * Runs the update check against prepared cask replies and compares the shell commands, the log
 * lines, the alert and the addresses opened. The fixture replaces the shell, the alert presenter
 * and the URL opener with recording doubles, and check() leads one reply through a checker and
 * returns the log. A table covers how replies are read and compared with the running release, in
 * the background and on request. The single tests after it cover the cases where no check is made,
 * the exact curl commands and the texts and buttons of the alerts.
 */
#include "app/app_update_checker.h"

#include "app/ui_interfaces/url_opener.h"
#include "base/alerts/active_alert_presenter.h"
#include "base/process/active_shell.h"
#include "support/captured_log.h"
#include "support/drain_main_thread.h"
#include "support/in_memory_shared_preferences.h"
#include "support/pump_events.h"
#include "support/qt_printers.h"
#include "support/recording_alert_presenter.h"
#include "support/recording_shell.h"
#include "support/recording_url_opener.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The end of the expected command, from the quoted address on. check() puts "curl -s " and, in the
// background, the time limit in front of it.
const QString stableCask =
    QStringLiteral("'https://corvane.example/tap/Casks/corvane.rb' | grep version");
const QString devCask =
    QStringLiteral("'https://corvane.example/tap/Casks/corvane-dev.rb' | grep version");

enum class Shown { nothing, newer, latest, cannotCheck };

// The doubles are installed for the life of one test, so recorded commands, alerts and addresses
// start empty each time and add up when a test calls check() more than once.
class UpdateCheckTest : public testing::Test {
protected:
  UpdateCheckTest() { inMemorySharedPreferences(); }

  // Runs one check against `reply` and returns what it printed.
  QString check(const AppUpdateChecker& checker, const QString& reply, bool background) {
    // The answer is stored under the full command text, so this has to match the checker's own
    // spelling, including the space after the 5.
    const QString limit = background ? QStringLiteral("--max-time 5 ") : QString();
    const QString cask = checker.isDev() ? devCask : stableCask;
    shell->setAnswer(QStringLiteral("curl -s ") + limit + cask, {reply, {}});
    // Starts after the answer is set and before the check, so the returned text holds the output
    // of this one check.
    CapturedLog log;
    runInJobPumpingEvents([&] { checker.checkIfNewerVersionIsAvailable(background); });
    // Work queued for the main thread has to finish before the log is read and before a test looks
    // at the alerts.
    EXPECT_TRUE(drainMainThread());
    return log.qText();
  }

  // Against the casks at `casks`, whatever this build's own address is.
  static AppUpdateChecker checker(const QString& version, const QString& build, bool caskTap = true,
                                  const AppUpdateChecker::CaskAddresses& casks = testCasks()) {
    return AppUpdateChecker(
        {AppUpdateChecker::RunningRelease{version, build}, [caskTap] { return caskTap; }, casks});
  }

  static AppUpdateChecker::CaskAddresses testCasks() {
    return {QUrl(QStringLiteral("https://corvane.example/tap/Casks/corvane.rb")),
            QUrl(QStringLiteral("https://corvane.example/tap/Casks/corvane-dev.rb"))};
  }

  // Sorts the alert by its title, since the three kinds differ there. More than one alert fails
  // the test, and so does an unknown title, although cannotCheck is still returned for it.
  Shown shown() const {
    if (alerts->alerts().empty()) {
      return Shown::nothing;
    }
    EXPECT_EQ(alerts->alerts().size(), 1u);
    const QString& title = alerts->alerts()[0].title;
    if (title.endsWith(QStringLiteral("is available"))) {
      return Shown::newer;
    }
    if (title == QStringLiteral("Corvane is up to date")) {
      return Shown::latest;
    }
    EXPECT_EQ(title, QStringLiteral("Could not check for updates"));
    return Shown::cannotCheck;
  }

  // The doubles stand before the overrides because members are initialized in the order of
  // declaration and each override is built from its double. Destruction runs the other way, so an
  // override ends while its double still exists.
  std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
  std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
  std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
  ActiveShell::Override installedShell{shell};
  ActiveAlertPresenter::Override installedAlerts{alerts};
  ActiveUrlOpener::Override installedOpener{opener};
  // On by default here, so that the background cases get as far as the shell. A test that wants it
  // off sets a second ScopedPreference.
  ScopedPreference backgroundChecks{PreferenceName::automaticBackgroundUpdateCheck, true};
};

// One row: the running build, what curl prints, and the log text and alert expected from them. The
// same reply can call for different alerts, depending on `background`.
struct CheckCase {
  const char* name;
  const char* build;  // of the running 6.1.0
  QString reply;
  bool background;
  QString logged;  // after the background form's "enabled" line
  Shown alert;
};

// Makes a failing row print its name instead of the bytes of the struct.
void PrintTo(const CheckCase& entry, std::ostream* out) {
  *out << entry.name;
}

// Adds the parameter to the fixture through WithParamInterface, so the plain tests below can use
// UpdateCheckTest without one.
class UpdateCheckTableTest : public UpdateCheckTest,
                             public testing::WithParamInterface<CheckCase> {};

TEST_P(UpdateCheckTableTest, LogsTheOutcomeAndShowsTheAlertItCallsFor) {
  const CheckCase& entry = GetParam();
  const QString log = check(checker(QStringLiteral("6.1.0"), QString::fromLatin1(entry.build)),
                            entry.reply, entry.background);
  // Written before the shell is asked, so it comes first even when the check then fails. The form
  // on request has no such line.
  const QString enabled = entry.background ? QStringLiteral(
                                                 "Automatic updates are enabled, a check will be "
                                                 "performed.\n")
                                           : QString();
  // Compares the whole log, so one additional line in any case fails the test.
  EXPECT_EQ(log, enabled + entry.logged + QLatin1Char('\n'));
  EXPECT_EQ(shown(), entry.alert);
}

// Expected wherever the reply or the running release cannot be turned into one version and build.
const QString failed = QStringLiteral("[E] We couldn't check for updates!");

// The version decides first and the build only between equal versions: 6.10.0 with build 1 beats
// 6.1.0 with build 1450, while 6.1.0 needs 1451 to be newer. A reply without a build is read as
// build 0 yet still matches 6.1.0_1450. A repeated stanza counts once, but two different ones
// fail. Twenty nines exceed the 64-bit maximum of 18446744073709551615 and fail on either side
// instead of wrapping. In the background only a newer release raises an alert; on request every
// outcome does.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateCheckTableTest,
    testing::Values(
        CheckCase{.name = "background_newer_version",
                  .build = "1450",
                  .reply = "  version \"6.2.0,1500\"\n",
                  .background = true,
                  .logged = "There is a newer version (6.2.0) available! (6.2.0_1500 > 6.1.0_1450)",
                  .alert = Shown::newer},
        CheckCase{
            .name = "background_same_release",
            .build = "1450",
            .reply = "version \"6.1.0,1450\"",
            .background = true,
            .logged = "The installed version (6.1.0_1450) matches the latest release (6.1.0_1450).",
            .alert = Shown::nothing},
        CheckCase{.name = "background_older_release",
                  .build = "1450",
                  .reply = "version \"6.0.0,1400\"",
                  .background = true,
                  .logged = "You are running a newer version of Corvane (6.1.0_1450 > 6.0.0_1400).",
                  .alert = Shown::nothing},
        CheckCase{
            .name = "background_newer_build",
            .build = "1450",
            .reply = "version \"6.1.0,1451\"",
            .background = true,
            .logged = "There is a newer build of Corvane available! (6.1.0_1451 > 6.1.0_1450)",
            .alert = Shown::newer},
        CheckCase{.name = "background_older_build",
                  .build = "1450",
                  .reply = "version \"6.1.0,1449\"",
                  .background = true,
                  .logged = "You are running a newer build of Corvane (6.1.0_1450 > 6.1.0_1449).",
                  .alert = Shown::nothing},
        CheckCase{
            .name = "same_release",
            .build = "1450",
            .reply = "version \"6.1.0,1450\"",
            .background = false,
            .logged = "The installed version (6.1.0_1450) matches the latest release (6.1.0_1450).",
            .alert = Shown::latest},
        CheckCase{
            .name = "newer_build",
            .build = "1450",
            .reply = "version \"6.1.0,1451\"",
            .background = false,
            .logged = "There is a newer build of Corvane available! (6.1.0_1451 > 6.1.0_1450)",
            .alert = Shown::newer},
        CheckCase{.name = "older_build",
                  .build = "1450",
                  .reply = "version \"6.1.0,1449\"",
                  .background = false,
                  .logged = "You are running a newer build of Corvane (6.1.0_1450 > 6.1.0_1449).",
                  .alert = Shown::latest},
        CheckCase{.name = "older_release",
                  .build = "1450",
                  .reply = "version '6.0.9,1999'",
                  .background = false,
                  .logged = "You are running a newer version of Corvane (6.1.0_1450 > 6.0.9_1999).",
                  .alert = Shown::latest},
        CheckCase{
            .name = "latest_without_build",
            .build = "1450",
            .reply = "version \"6.1.0\"",
            .background = false,
            .logged = "The installed version (6.1.0_1450) matches the latest release (6.1.0_0).",
            .alert = Shown::latest},
        CheckCase{.name = "ten_after_nine",
                  .build = "1450",
                  .reply = "version \"6.10.0,1\"",
                  .background = false,
                  .logged = "There is a newer version (6.10.0) available! (6.10.0_1 > 6.1.0_1450)",
                  .alert = Shown::newer},
        CheckCase{
            .name = "the_stanza_twice",
            .build = "1450",
            .reply = "version \"6.1.0,1450\"\nversion \"6.1.0,1450\"",
            .background = false,
            .logged = "The installed version (6.1.0_1450) matches the latest release (6.1.0_1450).",
            .alert = Shown::latest},
        CheckCase{.name = "empty_answer",
                  .build = "1450",
                  .reply = "",
                  .background = false,
                  .logged = failed,
                  .alert = Shown::cannotCheck},
        CheckCase{.name = "empty_answer_in_background",
                  .build = "1450",
                  .reply = "",
                  .background = true,
                  .logged = failed,
                  .alert = Shown::nothing},
        CheckCase{
            .name = "error_page",
            .build = "1450",
            .reply = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<p>version 9.9 not found</p>",
            .background = false,
            .logged = failed,
            .alert = Shown::cannotCheck},
        CheckCase{.name = "several_versions",
                  .build = "1450",
                  .reply = "version \"6.2.0,1\"\nversion \"6.3.0,2\"",
                  .background = false,
                  .logged = failed,
                  .alert = Shown::cannotCheck},
        CheckCase{.name = "build_past_64_bits",
                  .build = "1450",
                  .reply = "version \"6.1.0,99999999999999999999\"",
                  .background = false,
                  .logged = failed,
                  .alert = Shown::cannotCheck},
        CheckCase{.name = "running_build_past_64_bits",
                  .build = "99999999999999999999",
                  .reply = "version \"6.1.0,1\"",
                  .background = false,
                  .logged = failed,
                  .alert = Shown::cannotCheck}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTest, BackgroundCheckSwitchedOffRunsNothing) {
  // Lies inside the life of the fixture's own preference and replaces its value until the test
  // body ends.
  const ScopedPreference off(PreferenceName::automaticBackgroundUpdateCheck, false);
  // The prepared 9.0.0 would raise the newer alert if the check went ahead, so silence here can
  // only come from stopping early.
  const QString log = check(checker("6.1.0", "1450"), "version \"9.0.0,1\"", true);
  EXPECT_EQ(log, "Automatic updates are disabled. No check will be performed.\n");
  EXPECT_TRUE(shell->commands().isEmpty());
  EXPECT_EQ(shown(), Shown::nothing);
}

// A build that names no cask would fail on every start: it says once that it does not check.
TEST_F(UpdateCheckTest, BuildWithoutAnAddressSkipsEveryFormWithOneLine) {
  // Covers the stable and the development version in both forms. The commands and alerts are
  // checked once after the loops, since the doubles keep what all four runs did.
  for (const bool background : {true, false}) {
    for (const char* version : {"6.1.0", "6.2.0-dev"}) {
      SCOPED_TRACE(std::string(version) + (background ? " in the background" : " from the menu"));
      // The empty braces stand for CaskAddresses with two empty URLs.
      const QString log =
          check(checker(version, "1450", true, {}), "version \"9.0.0,1\"", background);
      EXPECT_EQ(log, "This build names no address for updates. No check will be performed.\n");
    }
  }
  EXPECT_TRUE(shell->commands().isEmpty());
  EXPECT_EQ(shown(), Shown::nothing);
}

// The outcome is of no interest, so an empty reply is enough. The two commands are expected in the
// order of the calls.
TEST_F(UpdateCheckTest, OnlyTheBackgroundFormIsLimitedToFiveSeconds) {
  check(checker("6.1.0", "1450"), "", true);
  check(checker("6.1.0", "1450"), "", false);
  EXPECT_EQ(shell->commands(),
            (QStringList{"curl -s --max-time 5 " + stableCask, "curl -s " + stableCask}));
}

TEST_F(UpdateCheckTest, NewerVersionAlertOpensTheReleaseNotes) {
  // No tap and no build in the reply: the first selects the text about downloading by hand, the
  // second the question marks in the title.
  check(checker("6.1.0", "1450", false), "version \"6.2.0\"", false);
  ASSERT_EQ(shown(), Shown::newer);
  const BetterAlertContent& alert = alerts->alerts()[0];
  // An unknown build appears as three question marks. The backslashes keep the compiler from
  // reading two question marks and a parenthesis as a trigraph.
  EXPECT_EQ(alert.title, "Corvane 6.2.0 (?\?\?) is available");
  EXPECT_EQ(alert.description,
            "Download the new version from the releases page and replace the copy you have.");
  EXPECT_EQ(alert.primary.text, "View Release Notes");
  EXPECT_EQ(alert.tertiary.text, "Dismiss");
  // The tag drops the final ".0", so 6.2.0 leads to v6.2. No answer is set in this test, and the
  // notes are opened as for the primary button.
  EXPECT_EQ(opener->opened(), QList<QUrl>{QUrl("https://corvane.example/releases/tag/v6.2")});
}

TEST_F(UpdateCheckTest, DismissOpensNothing) {
  // Set before the check, because the presenter has to have its answer when the alert comes up.
  alerts->answerWith({AlertButtonRole::tertiary});
  check(checker("6.1.0", "1450"), "version \"6.2.0,1\"", false);
  ASSERT_EQ(shown(), Shown::newer);
  EXPECT_TRUE(opener->opened().isEmpty());
}

// The "-dev" ending of the running version selects the other cask, both for the address read and
// for the package named in the brew command.
TEST_F(UpdateCheckTest, DevelopmentBuildReadsAndUpgradesThroughTheDevCask) {
  const AppUpdateChecker dev = checker("6.2.0-dev", "1600");
  EXPECT_TRUE(dev.isDev());
  check(dev, "version \"6.3.0-dev,1700\"", false);
  EXPECT_EQ(shell->commands(), QStringList{"curl -s " + devCask});
  ASSERT_EQ(shown(), Shown::newer);
  // Streams the description so that a failure shows the text and not just "false".
  EXPECT_TRUE(alerts->alerts()[0].description.endsWith("brew upgrade corvane-dev"))
      << alerts->alerts()[0].description.toStdString();
  // The suffix survives the shortening of the tag: 6.3.0-dev becomes v6.3-dev.
  EXPECT_EQ(opener->opened(), QList<QUrl>{QUrl("https://corvane.example/releases/tag/v6.3-dev")});
}

TEST_F(UpdateCheckTest, StableBuildWithTheTapUpgradesThroughTheStableCask) {
  check(checker("6.1.0", "1450"), "version \"6.2.0,1\"", false);
  ASSERT_EQ(shown(), Shown::newer);
  // The blank line in front is part of the check: the command stands as a paragraph of its own at
  // the end.
  EXPECT_TRUE(alerts->alerts()[0].description.endsWith("\n\nbrew upgrade corvane"));
}

TEST_F(UpdateCheckTest, LatestAlertNamesTheShortVersion) {
  check(checker("6.1.0", "1450"), "version \"6.1.0,1450\"", false);
  ASSERT_EQ(shown(), Shown::latest);
  // Without the build, unlike the description of the alert for a failed check, which gives "6.1.0
  // (1450)".
  EXPECT_EQ(alerts->alerts()[0].subtitle, "Version 6.1.0 is the latest release.");
  EXPECT_TRUE(alerts->alerts()[0].description.isEmpty());
}

TEST_F(UpdateCheckTest, CannotCheckAlertOffersTheReleasesPageAndStaysOpen) {
  // Both answers go to the same alert, as shown() accepts just one. The tertiary button leaves it
  // open, so a second press is needed to end it, and the page is still opened only once.
  alerts->answerWith({AlertButtonRole::tertiary, AlertButtonRole::primary});
  check(checker("6.1.0", "1450"), "", false);
  ASSERT_EQ(shown(), Shown::cannotCheck);
  EXPECT_TRUE(alerts->alerts()[0].description.contains("6.1.0 (1450)"));
  EXPECT_EQ(opener->opened(), QList<QUrl>{QUrl("https://corvane.example/releases")});
}

}  // namespace
