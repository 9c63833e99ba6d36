/*
 * Runs the global Composer update and the check for a newer release through the application's own
 * code, against answers that the fake Homebrew prefix supplies. A test first sets the prefix's
 * state (the linked version, a failing Composer, a newer cask) and only then starts the action,
 * whose outcome, output, alert or log it compares with the case's values. The Composer and menu
 * cases call the classes inside the test process, while the last test starts the application as a
 * process of its own and follows its log lines. The release tests are skipped when the build reads
 * its casks from elsewhere.
 */
#include "corvane_process.h"
#include "end_to_end_test.h"

#include "app/app_update_checker.h"
#include "app/composer/composer_update_runner.h"
#include "base/alerts/active_alert_presenter.h"
#include "base/paths.h"
#include "base/text/build_info.h"
#include "base/text/constants.h"

#include "support/captured_log.h"
#include "support/drain_main_thread.h"
#include "support/pump_events.h"
#include "support/recording_alert_presenter.h"

#include <QFile>

#include <gmock/gmock.h>

#include <cstdlib>

using testing::HasSubstr;

namespace {

// What the fake prefix answers for Composer and for the release casks, so that every entry of the
// menu does something real in the sandbox.
class SandboxAnswersTest : public EndToEndTest {
protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    // The update's steps follow each other at once here.
    setenv("CORVANE_FAKE_COMPOSER_STEP", "0", 1);
  }
  void TearDown() override {
    // Child processes inherit the environment, so the variable is removed here to keep it from
    // reaching the tests that run later in this process.
    unsetenv("CORVANE_FAKE_COMPOSER_STEP");
    EndToEndTest::TearDown();
  }
};

// A case sets the prefix up with `fails` and `linked`; the other values are what the run must
// give. `said` is only a part of the output, and a null `linked` leaves the layout's link as it
// is.
struct ComposerCase {
  const char* name;
  bool fails;
  ComposerUpdateResult::Outcome outcome;
  int exitCode;
  const char* said;
  // The version linked before the update, when not the layout's own.
  const char* linked = nullptr;
};

// googletest finds this overload through the argument's type and prints the name in its messages
// instead of the struct's bytes.
void PrintTo(const ComposerCase& entry, std::ostream* out) {
  *out << entry.name;
}

class ComposerAnswerTest : public SandboxAnswersTest,
                           public testing::WithParamInterface<ComposerCase> {};

TEST_P(ComposerAnswerTest, TheGlobalUpdateRunsThroughTheRealShellAndEndsAsSwitched) {
  const ComposerCase& entry = GetParam();
  if (entry.linked != nullptr) {
    FakeHomebrew::linkVersion(QLatin1String(entry.linked));
  }
  if (entry.fails) {
    FakeHomebrew::writeBytes(FakeHomebrew::stateDirectory() + QStringLiteral("/composer-fails"),
                             {});
  }
  // The lookup comes before the path is read, and the path is asserted because the run below
  // dereferences it.
  Paths::detectComposerBinary();
  const auto composer = Paths::composer();
  ASSERT_TRUE(composer.has_value()) << "the prefix has a composer";
  QString output;
  // The callback ignores which stream a chunk came from, so the texts expected below may arrive on
  // either one.
  const ComposerUpdateResult result = ComposerUpdateRunner().run(
      *composer, [&output](const QString& chunk, ShellStream) { output += chunk; });

  EXPECT_EQ(result.outcome, entry.outcome) << result.description().toStdString();
  EXPECT_EQ(result.exitCode, entry.exitCode);
  EXPECT_THAT(output.toStdString(), HasSubstr("Updating dependencies"));
  EXPECT_THAT(output.toStdString(), HasSubstr(entry.said));
  if (entry.fails) {
    // The conflict is about the PHP that is linked, whichever that is.
    const QString linked = FakeHomebrew::linkedVersion().value_or(QString());
    // The expected number is derived from the link in place after the run: with 8.0 linked, the
    // message must carry the full version of the 8.0 entry, not that of the layout's default.
    EXPECT_THAT(
        output.toStdString(),
        HasSubstr("your php version (" + FakeHomebrew::version(linked).full.toStdString() + ")"));
  }
  // The whole list is compared, so a second recorded call or different arguments fail the test as
  // well.
  EXPECT_EQ(FakeHomebrew::callTexts(), QStringList{QStringLiteral("composer global update")});
}

// The name becomes part of the test's name, so it has to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Switch, ComposerAnswerTest,
    testing::Values(ComposerCase{.name = "works",
                                 .fails = false,
                                 .outcome = ComposerUpdateResult::Outcome::succeeded,
                                 .exitCode = 0,
                                 .said = "Generating autoload files"},
                    ComposerCase{.name = "fails",
                                 .fails = true,
                                 .outcome = ComposerUpdateResult::Outcome::exitedWithError,
                                 .exitCode = 2,
                                 .said = "could not be resolved to an installable set of packages"},
                    ComposerCase{.name = "failsOnAnotherLinkedVersion",
                                 .fails = true,
                                 .outcome = ComposerUpdateResult::Outcome::exitedWithError,
                                 .exitCode = 2,
                                 .said = "could not be resolved to an installable set of packages",
                                 .linked = "8.0"}),
    [](const testing::TestParamInfo<ComposerCase>& info) { return std::string(info.param.name); });

// Joins the two numbers with an underscore: 0.2.0 and 2 would give "0.2.0_2".
QString thisRelease() {
  return QLatin1String(BuildInfo::shortVersion) + QLatin1Char('_') + BuildInfo::bundleVersion;
}

// The sandbox's cask is what this build reads (the default preset names it).
bool readsTheSandboxsCasks() {
  return Constants::stableCaskUrl().toString() == FakeHomebrew::casksUrl() + "/corvane.rb";
}

// This is a macro because GTEST_SKIP returns from the function it stands in: within a helper
// function it would leave only the helper, and the test would go on.
#define SKIP_UNLESS_THE_BUILD_READS_THE_SANDBOXS_CASKS()                 \
  if (!readsTheSandboxsCasks()) {                                        \
    GTEST_SKIP() << "this build reads its releases from "                \
                 << Constants::stableCaskUrl().toString().toStdString(); \
  }

struct ReleaseCase {
  const char* name;
  bool newer;
  QString title;
};

void PrintTo(const ReleaseCase& entry, std::ostream* out) {
  *out << entry.name;
}

class ReleaseAnswerTest : public SandboxAnswersTest,
                          public testing::WithParamInterface<ReleaseCase> {};

// The menu's check through the real shell and curl, against the cask the switch chose.
TEST_P(ReleaseAnswerTest, TheMenusUpdateCheckReadsTheSandboxsCask) {
  SKIP_UNLESS_THE_BUILD_READS_THE_SANDBOXS_CASKS();
  FakeHomebrew::setNewerRelease(GetParam().newer);
  // The test shares ownership of the presenter, so the recorded alerts can still be read once the
  // check is over. The override is a named object and therefore lasts until the test ends.
  const auto alerts = std::make_shared<RecordingAlertPresenter>();
  const ActiveAlertPresenter::Override installed{alerts};
  CapturedLog log;

  // The check runs in a job while this thread keeps handling events. Draining the main thread
  // afterwards lets work posted to it finish before the alerts and the log are read.
  runInJobPumpingEvents([] { AppUpdateChecker().checkIfNewerVersionIsAvailable(false); });
  ASSERT_TRUE(drainMainThread());

  EXPECT_FALSE(log.qText().contains(QStringLiteral("[E] "))) << log.text();
  // Asserted, not just expected, since the next line reads the first element.
  ASSERT_EQ(alerts->alerts().size(), 1u) << log.text();
  EXPECT_EQ(alerts->alerts()[0].title, GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Casks, ReleaseAnswerTest,
    testing::Values(ReleaseCase{"same", false, QStringLiteral("Corvane is up to date")},
                    ReleaseCase{"newer", true, QStringLiteral("Corvane 0.2.0 (2) is available")}),
    [](const testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

// A repair of the default pools would still run when the test ends the application.
void moveDefaultPoolsAside() {
  for (const auto& version : FakeHomebrew::versions()) {
    const QString pool = FakeHomebrew::etcPath(version.majorMinor) + QStringLiteral("/php-fpm.d/");
    QFile::rename(pool + QStringLiteral("www.conf"),
                  pool + QStringLiteral("www.conf.disabled-by-corvane"));
  }
}

TEST_F(SandboxAnswersTest, TheStartupsUpdateCheckFindsThisBuildTheLatestRelease) {
  SKIP_UNLESS_THE_BUILD_READS_THE_SANDBOXS_CASKS();
  // This has to come before the process starts, because the start-up is what looks for the default
  // pools.
  moveDefaultPoolsAside();
  CorvaneProcess corvane;

  // QString::arg replaces both %1 markers with the one value, so the line matches only if the
  // installed and the latest release are the same.
  EXPECT_TRUE(corvane.waitForLine(
      QStringLiteral("The installed version (%1) matches the latest release (%1).")
          .arg(thisRelease())))
      << corvane.lines().join(QLatin1Char('\n')).toStdString();
  ASSERT_TRUE(corvane.waitForLine(QStringLiteral("Corvane is ready to serve!")));
  EXPECT_TRUE(corvane.lines().filter(QStringLiteral("[E] ")).isEmpty())
      << corvane.lines().join(QLatin1Char('\n')).toStdString();
  // The exit status is checked first; then any children still running get up to 20 seconds to end
  // before the fixture is torn down.
  EXPECT_EQ(corvane.terminate(), 0);
  EXPECT_TRUE(FakeHomebrew::waitForChildrenToEnd(std::chrono::seconds(20)));
}

}  // namespace
