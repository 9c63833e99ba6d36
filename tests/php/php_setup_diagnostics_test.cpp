/*
 * Checks two diagnostics of a PHP setup: one compares the php alias of a Homebrew tap with that of
 * core, the other finds default PHP-FPM pools and restarts the versions they belong to. The alias
 * tests feed in Homebrew output and look at the result and the log. The pool tests hand in a
 * recording switcher: the check asks it which versions to handle, then claims the busy flag, then
 * starts one job per version and returns the futures. The tests wait for those futures, after
 * which the flag must be free again.
 */
#include "php/php_setup_diagnostics.h"
#include "base/alerts/active_alert_presenter.h"
#include "base/log.h"
#include "base/text/localization.h"
#include "php/php_busy_claim.h"
#include "php/php_test_environment.h"
#include "support/captured_log.h"
#include "support/pump_events.h"
#include "support/qt_printers.h"
#include "support/recorded_events.h"
#include "support/recording_alert_presenter.h"

#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

BatchFakeShellOutput answer(const QString& out) {
  return {{FakeShellOutput{0, out}}};
}

// --- php alias conflict -------------------------------------------------------------------------

QString tapInfo(const QString& aliases, const QString& description = QStringLiteral("PHP")) {
  // Both values go in with a single arg() call, which numbers them by argument and not by
  // position: %1 is the alias list although %2 comes first in the text. A percent sign inside one
  // value is not replaced again by the other.
  return QStringLiteral(R"([{"name": "php", "full_name": "quellmoor/php/php", "desc": "%2",
                            "aliases": [%1], "installed": [], "linked_keg": null}])")
      .arg(aliases, description);
}

// Stands for the core formula, whose full name carries no tap prefix, unlike the quellmoor/php/php
// above.
std::shared_ptr<const HomebrewPackage> corePackage(const QStringList& aliases) {
  auto package = std::make_shared<HomebrewPackage>();
  package->name = package->full_name = QStringLiteral("php");
  package->aliases = aliases;
  return package;
}

struct AliasCase {
  const char* name;
  QString output;
  // Null means that core's package was never read, which must end the comparison without a
  // conflict.
  std::shared_ptr<const HomebrewPackage> core;
  QStringList available;
  bool conflict;
  std::vector<const char*> lines;     // each printed, as a whole line
  std::vector<const char*> notLines;  // none of these printed
};

const char* const absent = "The user does not appear to have tapped: quellmoor/php";
const char* const tapped = "The user DOES have the following tapped: quellmoor/php";
// The [W] belongs to the expected text, so a change of the log level fails the test as well.
const char* const differs =
    "[W] The `php` formula alias seems to be the different between the tap and core. This could "
    "be a problem!";
const char* const bothInstalled =
    "[W] Both conflicting aliases seem to be installed, warning the user!";

TEST(PhpSetupDiagnosticsAliasTest, ComparesTheTapsAliasWithCoresWhenBothAreInstalled) {
  const QStringList all{"8.3", "8.2", "8.1"};
  const auto core82 = corePackage({"php@8.2"});
  // A conflict needs two things: different aliases and both versions installed. With the tap at
  // 8.3 and core at 8.2, the list 8.3, 8.2, 8.1 is a conflict, while 8.3, 8.1 only logs the
  // difference. Empty output or the word Error, even inside a description, counts as not tapped.
  // Output that cannot be read as a package with an alias counts as tapped but never reaches the
  // comparison.
  const std::vector<AliasCase> cases = {
      {.name = "no output",
       .output = QString(),
       .core = core82,
       .available = all,
       .conflict = false,
       .lines = {absent},
       .notLines = {tapped}},
      {.name = "Homebrew asks to tap it",
       .output = QStringLiteral(
           "Error: No available formula... Please tap it and then try again: brew tap "
           "quellmoor/php\n"),
       .core = core82,
       .available = all,
       .conflict = false,
       .lines = {absent},
       .notLines = {tapped}},
      {.name = "package information that happens to hold the word Error",
       .output = tapInfo("\"php@8.3\"", "Error pages included"),
       .core = core82,
       .available = all,
       .conflict = false,
       .lines = {absent},
       .notLines = {tapped}},
      {.name = "different and both installed",
       .output = tapInfo("\"php@8.3\""),
       .core = core82,
       .available = all,
       .conflict = true,
       .lines = {tapped, "Checking for `php` formula conflicts...", differs,
                 "Determining whether both of these versions are installed...", bothInstalled},
       .notLines = {}},
      {.name = "different, only the tap's installed",
       .output = tapInfo("\"php@8.3\""),
       .core = core82,
       .available = {"8.3", "8.1"},
       .conflict = false,
       .lines = {differs, "Conflicting aliases are not both installed, seems fine!"},
       .notLines = {bothInstalled}},
      {.name = "the same version",
       .output = tapInfo("\"php@8.2\""),
       .core = core82,
       .available = all,
       .conflict = false,
       .lines = {"All seems to be OK. No conflicts, both are PHP 8.2."},
       .notLines = {differs}},
      {.name = "output that is not only JSON",
       .output = QStringLiteral("Warning: quellmoor/php is deprecated\n") + tapInfo("\"php@8.3\""),
       .core = core82,
       .available = all,
       .conflict = false,
       .lines = {tapped},
       .notLines = {differs}},
      {.name = "an element of another shape",
       .output = QStringLiteral(R"([{"name": "php"}])"),
       .core = core82,
       .available = all,
       .conflict = false,
       .lines = {tapped},
       .notLines = {differs}},
      {.name = "no package",
       .output = QStringLiteral("[]"),
       .core = core82,
       .available = all,
       .conflict = false,
       .lines = {tapped},
       .notLines = {differs}},
      {.name = "the tap's package has no alias",
       .output = tapInfo(QString()),
       .core = core82,
       .available = all,
       .conflict = false,
       .lines = {tapped},
       .notLines = {differs}},
      {.name = "core's package was never read",
       .output = tapInfo("\"php@8.3\""),
       .core = nullptr,
       .available = all,
       .conflict = false,
       .lines = {tapped},
       .notLines = {differs}},
      {.name = "core's package has no alias",
       .output = tapInfo("\"php@8.3\""),
       .core = corePackage({}),
       .available = all,
       .conflict = false,
       .lines = {tapped},
       .notLines = {differs}},
  };
  PhpTestEnvironment env;
  for (const AliasCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The plain brew of the login PATH, not the prefix's.
    env.shell->setExpectation(QStringLiteral("brew info quellmoor/php/php --json"),
                              answer(c.output));
    // Starts as the opposite of what is expected, so the check below fails if the call never
    // assigns a result.
    bool conflict = !c.conflict;
    const std::string written = loggedBy(
        [&] { conflict = PhpSetupDiagnostics::checkForPhpAliasConflict(c.core, c.available); });
    EXPECT_EQ(conflict, c.conflict);
    for (const char* line : c.lines) {
      EXPECT_THAT(written, HasSubstr(std::string(line) + "\n"));
    }
    for (const char* line : c.notLines) {
      EXPECT_THAT(written, Not(HasSubstr(line)));
    }
  }
}

TEST(PhpSetupDiagnosticsAliasTest, TheAlertNamesTheConflictWithOneButton) {
  auto presenter = std::make_shared<RecordingAlertPresenter>();
  // Puts the recorder in place of the presenter for this scope, so the alert is kept for
  // inspection instead of being shown.
  const ActiveAlertPresenter::Override guard{presenter};

  PhpSetupDiagnostics::presentPhpAliasConflictAlert();

  ASSERT_EQ(presenter->alerts().size(), 1U);
  const BetterAlertContent& shown = presenter->alerts().front();
  EXPECT_EQ(shown.title, localized("alert.php_alias_conflict.title"));
  EXPECT_EQ(shown.subtitle, localized("alert.php_alias_conflict.info"));
  // The string table holds both texts (a missing key would read as itself).
  EXPECT_NE(shown.title, QStringLiteral("alert.php_alias_conflict.title"));
  EXPECT_NE(shown.subtitle, QStringLiteral("alert.php_alias_conflict.info"));
  EXPECT_EQ(shown.description, QString());
  EXPECT_EQ(shown.primary.text, localized("generic.ok"));
  EXPECT_FALSE(shown.shows(AlertButtonRole::secondary));
  EXPECT_FALSE(shown.shows(AlertButtonRole::tertiary));
}

// --- PHP-FPM pool repair ------------------------------------------------------------------------

// The switch's steps, recorded ("disable 7.4", "start 8.2 primary"), from any thread.
class RecordingSwitcher {
public:
  explicit RecordingSwitcher(QStringList isolatedVersions)
      : isolated(std::move(isolatedVersions)) {}

  // The requested version comes first, then the isolated ones without repeats: 8.2 with 7.4, 7.4
  // gives 8.2, 7.4.
  QStringList getVersionsToBeHandled(const QString& version) const {
    record(QStringLiteral("handle ") + version);
    QStringList result{version};
    for (const QString& other : isolated) {
      if (!result.contains(other)) {
        result.append(other);
      }
    }
    return result;
  }
  // The step is recorded before the hook runs, so it is on record even while the hook holds the
  // job back.
  void disableDefaultPhpFpmPool(const QString& version) const {
    record(QStringLiteral("disable ") + version);
    if (onDisable) {
      onDisable(version);
    }
  }
  void stopPhpVersion(const QString& version) const { record(QStringLiteral("stop ") + version); }
  // The flag becomes part of the recorded text, so a test that expects "start 8.2 primary" also
  // checks that the linked version, and no other, is started as primary.
  void startPhpVersion(const QString& version, bool primary) const {
    record(QStringLiteral("start ") + version + (primary ? QStringLiteral(" primary") : QString()));
    if (onStart) {
      onStart(version);
    }
  }

  QStringList steps() const { return recorded.all(); }
  // The repair steps of one version, in the order they ran.
  QStringList stepsOf(const QString& version) const {
    QStringList result;
    for (const QString& step : steps()) {
      // The version is the second word of a step: "start 8.2 primary" gives 8.2. The "handle" step
      // names a version too but belongs to the whole check, so it is left out.
      if (step.section(QLatin1Char(' '), 1, 1) == version &&
          !step.startsWith(QLatin1String("handle "))) {
        result.append(step);
      }
    }
    return result;
  }

  // Optional hooks, called on the thread of the job that runs the step. They must be set before
  // the repair starts, and what they share between jobs needs a lock.
  std::function<void(const QString&)> onDisable;
  std::function<void(const QString&)> onStart;

private:
  void record(const QString& step) const { recorded.add(step); }

  QStringList isolated;
  // Mutable because the steps are const methods and still have to record.
  mutable RecordedEvents recorded;
};

class PoolRepairTest : public testing::Test {
protected:
  void addPool(const QString& version, const QString& fileName = QStringLiteral("www.conf")) {
    env.addFile(QStringLiteral("/usr/local/etc/php/") + version + QStringLiteral("/php-fpm.d/") +
                fileName);
  }

  std::vector<std::future<void>> repair(const std::shared_ptr<RecordingSwitcher>& switcher) {
    return PhpSetupDiagnostics::checkForPhpFpmPoolConflicts(PoolRepairSwitcher::of(switcher), php);
  }

  // Pumps events instead of blocking, so work that is posted to this thread while the jobs run can
  // still be done.
  static void awaitAll(const std::vector<std::future<void>>& jobs) {
    for (const auto& job : jobs) {
      ASSERT_TRUE(pumpEventsUntilReady(job));
    }
  }

  PhpTestEnvironment env;
  // Exists only for its place in the class. Members are initialised in order, so the linked
  // version is set once env exists and before php reads it; moving this line below php would let
  // php start without 8.2.10.
  const bool linked = (env.setLinkedVersion(QStringLiteral("8.2.10")), true);
  PhpEnv php;  // reads the linked 8.2.10 through the environment's doubles
};

TEST_F(PoolRepairTest, RestartsExactlyTheVersionsThatMustRunAndStillHaveTheDefaultPool) {
  const struct {
    const char* name;
    QStringList isolated;
    QStringList withPool;
    QStringList disabledOnly;  // only the moved-aside copy is left
    std::map<QString, QStringList> stepsPerVersion;
  } cases[] = {
      {"an isolated version only; the linked one is fine",
       {"7.4"},
       {"7.4"},
       {"8.2"},
       {{"7.4", {"disable 7.4", "stop 7.4", "start 7.4"}}}},
      {"the linked and an isolated version",
       {"7.4", "7.4"},
       {"8.2", "7.4"},
       {},
       {{"8.2", {"disable 8.2", "stop 8.2", "start 8.2 primary"}},
        {"7.4", {"disable 7.4", "stop 7.4", "start 7.4"}}}},
      {"a version nothing runs on is left alone", {}, {"8.1"}, {}, {}},
      {"a site isolated on the linked version",
       {"8.2"},
       {"8.2"},
       {},
       {{"8.2", {"disable 8.2", "stop 8.2", "start 8.2 primary"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // env is shared by all the cases, so a pool left from the previous one would cause repairs
    // that this case does not expect.
    env.files->setFiles({});
    for (const QString& version : c.withPool) {
      addPool(version);
    }
    for (const QString& version : c.disabledOnly) {
      addPool(version, QStringLiteral("www.conf.disabled-by-corvane"));
    }
    auto switcher = std::make_shared<RecordingSwitcher>(c.isolated);

    const auto jobs = repair(switcher);
    awaitAll(jobs);

    EXPECT_EQ(jobs.size(), c.stepsPerVersion.size());
    // first() needs a non-empty list, hence ASSERT.
    ASSERT_FALSE(switcher->steps().isEmpty());
    EXPECT_EQ(switcher->steps().first(), QStringLiteral("handle 8.2"));
    qsizetype repairSteps = 0;
    // Jobs of different versions run side by side, so the order is fixed only within one version.
    // Each version's steps are compared alone, and the total shows that nothing else ran: for 8.2
    // and 7.4 that is 1 + 6 = 7 steps.
    for (const auto& [version, steps] : c.stepsPerVersion) {
      EXPECT_EQ(switcher->stepsOf(version), steps) << version.toStdString();
      repairSteps += steps.size();
    }
    EXPECT_EQ(switcher->steps().size(), 1 + repairSteps);
    EXPECT_FALSE(php.isBusy.load());
  }
}

TEST_F(PoolRepairTest, LogsWhenNothingNeedsFixingAndStopsEarlyWithoutALinkedVersion) {
  auto switcher = std::make_shared<RecordingSwitcher>(QStringList{"7.4"});
  addPool(QStringLiteral("8.1"));
  std::vector<std::future<void>> jobs;
  // Compares the whole log. The pool of 8.1 exists, but 8.1 is neither linked nor isolated, so it
  // must not be mentioned or repaired.
  EXPECT_EQ(loggedBy([&] { jobs = repair(switcher); }),
            "Checking for PHP-FPM pool conflicts...\n"
            "No PHP-FPM pools need to be fixed. All OK.\n");
  EXPECT_TRUE(jobs.empty());

  // Without a primary version nothing can be restarted correctly: not even the versions are
  // asked for.
  addPool(QStringLiteral("7.4"));
  // By now 7.4 does have a pool to repair, so an empty result can only come from the missing
  // linked version. Both forms of that are tried: no installation at all, and one whose version
  // cannot be read.
  for (const bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "a linked PHP without a version" : "no linked PHP");
    if (broken) {
      env.setLinkedVersion(QStringLiteral("not a version"));
      // A new installation object is needed, because php still holds the one it read earlier as
      // 8.2.10.
      php.setCurrentInstall(std::make_shared<const ActivePhpInstallation>());
      ASSERT_FALSE(php.currentInstall()->version());
    } else {
      php.setCurrentInstall(nullptr);
    }
    // A fresh switcher for each round: an empty record then proves that not even the "handle"
    // question was asked.
    auto untouched = std::make_shared<RecordingSwitcher>(QStringList{"7.4"});
    EXPECT_EQ(loggedBy([&] { jobs = repair(untouched); }),
              "Checking for PHP-FPM pool conflicts...\n");
    EXPECT_TRUE(jobs.empty());
    EXPECT_THAT(untouched->steps(), IsEmpty());
  }
}

TEST_F(PoolRepairTest, DoesNothingWhileTheBusyFlagIsHeld) {
  addPool(QStringLiteral("8.2"));
  auto switcher = std::make_shared<RecordingSwitcher>(QStringList{});
  {
    const PhpBusyClaim aSwitch(php);
    ASSERT_TRUE(aSwitch);
    std::vector<std::future<void>> jobs;
    const std::string written = loggedBy([&] { jobs = repair(switcher); });
    EXPECT_TRUE(jobs.empty());
    // The question about versions comes before the attempt to claim the flag, so this one step is
    // expected and none that changes anything.
    EXPECT_THAT(switcher->steps(), ElementsAre(QStringLiteral("handle 8.2")));
    EXPECT_THAT(written, HasSubstr("The PHP environment is busy"));
    EXPECT_TRUE(php.isBusy.load());  // the refused repair must not let the switch's flag go
  }

  // Once the switch is over, the repair runs and holds the flag while it unlinks and links.
  bool busyWhileStarting = false;
  // The hook writes this variable on the job's thread. Reading it is safe only after awaitAll,
  // when the job's future is ready.
  switcher->onStart = [&](const QString&) { busyWhileStarting = php.isBusy.load(); };
  const auto jobs = repair(switcher);
  awaitAll(jobs);
  EXPECT_THAT(switcher->stepsOf(QStringLiteral("8.2")),
              ElementsAre("disable 8.2", "stop 8.2", "start 8.2 primary"));
  EXPECT_TRUE(busyWhileStarting);
  EXPECT_FALSE(php.isBusy.load());
}

TEST_F(PoolRepairTest, EachVersionRunsInAJobOfItsOwnAndTheFlagOutlivesThemAll) {
  addPool(QStringLiteral("8.2"));
  addPool(QStringLiteral("7.4"));
  auto switcher = std::make_shared<RecordingSwitcher>(QStringList{"7.4"});
  std::mutex mutex;
  std::condition_variable changed;
  int entered = 0;
  bool bothAtOnce = true;
  // Each job waits in its first step until the other one is in its own: one after the other
  // would never get there.
  switcher->onDisable = [&](const QString&) {
    // The first job counts to 1 and waits, which gives up the lock; the second counts to 2, wakes
    // the first and finds its own condition already met. If the jobs ran one after the other, the
    // wait would end after 30 seconds and clear bothAtOnce instead of hanging the test.
    std::unique_lock lock(mutex);
    ++entered;
    changed.notify_all();
    if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return entered == 2; })) {
      bothAtOnce = false;
    }
  };
  std::vector<bool> busyAtEachStart;
  switcher->onStart = [&](const QString&) {
    // Both jobs append to the same vector, so the lock is needed here too.
    const std::lock_guard lock(mutex);
    busyAtEachStart.push_back(php.isBusy.load());
  };

  const auto jobs = repair(switcher);
  ASSERT_EQ(jobs.size(), 2U);
  awaitAll(jobs);

  EXPECT_TRUE(bothAtOnce);
  // One job may be done before the other starts its version. Two true values mean that the flag
  // does not go with the first job that ends but is held until the last.
  EXPECT_THAT(busyAtEachStart, ElementsAre(true, true));
  EXPECT_FALSE(php.isBusy.load());
}

}  // namespace
