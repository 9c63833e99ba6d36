/*
 * Runs the environment checks on an in-memory machine where all of them pass, then breaks one
 * thing at a time to see which check stops the run, with what log line, alert and exit status. The
 * common path is runChecks(), which runs checkEnvironment() in a job while the main thread pumps
 * events and gathers the result in an Outcome. Failure cases refer to checks by position in a
 * shared list of names, so a check added or moved shifts the numbers after it. The probe tests at
 * the end run EnvironmentManager alone and look at the version it leaves in the shared Valet.
 */
#include "app/startup/startup.h"

#include "app/startup/environment_manager.h"
#include "base/text/localization.h"
#include "startup_test_machine.h"
#include "support/captured_log.h"
#include "support/pump_events.h"
#include "support/qt_printers.h"
#include "valet/valet.h"

#include "support/startup_check_names.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// The order matters: the fit machine must log one [OK] line for each entry in this order, and
// FailureCase::check counts into it.
const QStringList& checkNames = startupCheckNames();

// The lines of the checks, without the warnings and errors that the checked parts log themselves.
QStringList lines(const QString& text) {
  QStringList kept;
  for (const auto& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    // Tests count the remaining lines, so a stray warning would shift the numbers. "[W] slow",
    // "[OK] a" and "[E] bad" leave just "[OK] a".
    if (!line.startsWith(QLatin1String("[W] ")) && !line.startsWith(QLatin1String("[E] "))) {
      kept << line;
    }
  }
  return kept;
}

struct Outcome {
  bool passed = false;
  QStringList log;
  // Stays empty when no exit was asked for, which is different from an exit with status 0.
  std::optional<int> exitStatus;
  QString printed;  // everything, the parts' own warnings too
};

class StartupTest : public testing::Test {
protected:
  // May be called more than once in a test: each call has its own log, Startup and Outcome, while
  // the machine keeps its state between them.
  Outcome runChecks() {
    Outcome outcome;
    CapturedLog log;
    // The handler records the status and returns, so the test process lives on and
    // checkEnvironment() still delivers its result.
    const Startup startup([&outcome](int status) { outcome.exitStatus = status; });
    // The job borrows startup by reference, which holds because this call comes back only with the
    // job's result.
    outcome.passed = runInJobPumpingEvents([&startup] { return startup.checkEnvironment(); });
    outcome.printed = log.qText();
    outcome.log = lines(outcome.printed);
    return outcome;
  }

  StartupTestMachine machine;
};

TEST_F(StartupTest, AFitMachinePassesEveryCheckInOrder) {
  const Outcome outcome = runChecks();

  ASSERT_TRUE(outcome.passed) << outcome.log.join(QLatin1Char('\n')).toStdString();
  // The full log is the architecture line, one [OK] line for each check, a rule of 34 equals signs
  // and the closing line. Exact equality also catches extra lines.
  QStringList expected = {
      QStringLiteral("[ARCH] The user is running Corvane with the architecture: x86_64")};
  for (const auto& name : checkNames) {
    expected << QStringLiteral("[OK] ") + name;
  }
  expected << QString(34, QLatin1Char('='))
           << QStringLiteral(
                  "Corvane has determined the application has successfully passed all checks.");
  EXPECT_EQ(outcome.log, expected);
  EXPECT_TRUE(machine.alerts->alerts().empty());
  // The run also has a side effect: the version read from the output of Valet is now stored in the
  // shared Valet.
  EXPECT_EQ(Valet::shared().version(), VersionNumber::make(QStringLiteral("4.1.2")));
}

struct FailureCase {
  const char* name;
  int check;  // 1-based position in the table of checks
  const char* titleKey;
  // Applied to a fresh, fit machine before the run, so the case's check is the first one that can
  // fail.
  std::function<void(StartupTestMachine&)> breakMachine;
};

// GoogleTest finds this overload by the argument's type and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const FailureCase& failure, std::ostream* os) {
  *os << failure.name;
}

class FailingCheckTest : public StartupTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailingCheckTest, StopsAtTheCheckWithItsLineAndAlert) {
  const FailureCase& failure = GetParam();
  failure.breakMachine(machine);

  const Outcome outcome = runChecks();

  EXPECT_FALSE(outcome.passed);
  // One architecture line, check - 1 passed lines and the failed line make check + 1. For check 5
  // that is 1 + 4 + 1 = 6, and a seventh line would mean the run went on after the failure.
  ASSERT_EQ(outcome.log.size(), failure.check + 1)
      << outcome.log.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(outcome.log.last(), QStringLiteral("[FAIL] ") + checkNames[failure.check - 1]);
  // Fatal, because front() on an empty list is undefined.
  ASSERT_EQ(machine.alerts->alerts().size(), 1U);
  const BetterAlertContent& alert = machine.alerts->alerts().front();
  EXPECT_EQ(alert.title, localized(QString::fromLatin1(failure.titleKey)));
  EXPECT_FALSE(alert.shows(AlertButtonRole::secondary));
  // The first check, for Homebrew, is the only one whose alert offers to quit and asks for an
  // exit; the others offer OK and leave the exit status unset.
  if (failure.check == 1) {
    EXPECT_EQ(alert.primary.text, localized(QStringLiteral("alert.homebrew_missing.quit")));
    EXPECT_EQ(outcome.exitStatus, 1);
  } else {
    EXPECT_EQ(alert.primary.text, localized(QStringLiteral("generic.ok")));
    EXPECT_EQ(outcome.exitStatus, std::nullopt);
  }
}

void removeFile(StartupTestMachine& machine, const char* path) {
  machine.files->remove(QString::fromLatin1(path));
}

// Each row becomes a test named by the last lambda, so names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    EachCheckAlone, FailingCheckTest,
    testing::Values(
        FailureCase{"NoBrew", 1, "alert.homebrew_missing.title",
                    [](auto& m) { removeFile(m, "/usr/local/bin/brew"); }},
        FailureCase{"NoPhp", 2, "startup.errors.php_binary.title",
                    [](auto& m) { removeFile(m, "/usr/local/bin/php"); }},
        FailureCase{"NoPhpInOpt", 3, "startup.errors.php_opt.title",
                    [](auto& m) {
                      m.shell->setAnswer(QStringLiteral("ls /usr/local/opt | grep php"), {});
                    }},
        FailureCase{"NoValet", 4, "startup.errors.valet_executable.title",
                    [](auto& m) { removeFile(m, "/usr/local/bin/valet"); }},
        FailureCase{"BrewRuleNamesAnotherPrefix", 5, "startup.errors.sudoers_brew.title",
                    [](auto& m) {
                      // The rule is there but names a path outside this machine's /usr/local
                      // prefix, so finding some rule is not enough to pass.
                      m.shell->setAnswer(QStringLiteral("cat /etc/sudoers.d/brew"),
                                         m.out("Cmnd_Alias BREW = /opt/homebrew/bin/brew *\n"));
                    }},
        FailureCase{
            "NoValetRule", 6, "startup.errors.sudoers_valet.title",
            [](auto& m) { m.shell->setAnswer(QStringLiteral("cat /etc/sudoers.d/valet"), {}); }},
        FailureCase{"ServicesAnswerHtml", 7, "startup.errors.services_json_error.title",
                    [](auto& m) {
                      // The command comes from the same helper that the machine used for its first
                      // answer, so this replaces that answer exactly.
                      m.shell->setAnswer(m.servicesInfoCommand(), m.out("<html>502</html>\n"));
                    }},
        FailureCase{"NoValetFolder", 8, "startup.errors.valet_not_installed.title",
                    [](auto& m) { m.files->remove(StartupTestMachine::home(".config/valet")); }},
        FailureCase{"ValetConfigurationIsGarbage", 9, "startup.errors.valet_json_invalid.title",
                    [](auto& m) {
                      // The file is present but does not parse, whereas the case before it removes
                      // the whole folder and stops one check earlier.
                      m.files->setFile(StartupTestMachine::home(".config/valet/config.json"),
                                       FakeFile::text(QStringLiteral("not json")));
                    }},
        FailureCase{"BrokenWhichShadowsNode", 10, "startup.errors.which_alias_issue.title",
                    [](auto& m) {
                      // Both changes are needed: the file that shadows which, and the failing
                      // answer. A later test shows that the answer alone passes.
                      m.files->setFile(QStringLiteral("/usr/local/bin/which"), FakeFile::binary());
                      m.shell->setAnswer(QStringLiteral("which node"),
                                         m.out("env: node: No such file or directory\n"));
                    }},
        FailureCase{"ComposerPlatformIssues", 11,
                    "startup.errors.global_composer_platform_issues.title",
                    [](auto& m) {
                      // The version line is still there, so the Composer notice alone must stop
                      // the run, before the version checks are reached.
                      m.setValetAnswer(
                          "Composer detected issues in your platform: PHP >= 8.3\n"
                          "Laravel Valet 4.1.2\n");
                    }},
        FailureCase{"ValetNamesNoVersion", 12, "startup.errors.valet_version_unknown.title",
                    [](auto& m) { m.setValetAnswer("Laravel Valet\n"); }},
        FailureCase{"ValetFive", 13, "startup.errors.valet_version_not_supported.title",
                    [](auto& m) { m.setValetAnswer("Laravel Valet 5.0.0\n"); }}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(StartupTest, ValetInstalledOnlyThroughComposerPassesTheExecutableCheck) {
  machine.files->remove(QStringLiteral("/usr/local/bin/valet"));
  machine.files->setFile(StartupTestMachine::home(".composer/vendor/bin/valet"),
                         FakeFile::binary());

  EXPECT_TRUE(runChecks().passed);
}

TEST_F(StartupTest, TheWhichIssueAppliesOnlyToIntelWithTheShadowingWhich) {
  machine.shell->setAnswer(QStringLiteral("which node"),
                           StartupTestMachine::out("env: node: No such file or directory\n"));
  EXPECT_TRUE(runChecks().passed) << "without /usr/local/bin/which";

  machine.files->setFile(QStringLiteral("/usr/local/bin/which"), FakeFile::binary());
  // This override is not tied to a scope, so it is set back right after the run, before the result
  // is judged.
  overrideMachineArchitecture(QStringLiteral("arm64"));
  const Outcome onArm = runChecks();
  overrideMachineArchitecture(QStringLiteral("x86_64"));
  EXPECT_TRUE(onArm.passed) << "on Apple silicon";
  // Guards against passing for the wrong reason: the failing answer was really asked for in at
  // least one of the two runs.
  EXPECT_TRUE(machine.shell->commands().contains(QStringLiteral("which node")));
}

// A retry must judge what the machine says now, not what an earlier run stored.
TEST_F(StartupTest, ARetryDoesNotPassOnWhatAnEarlierRunLoaded) {
  // Has to pass, so that a version and a configuration are stored which the later runs could
  // wrongly reuse.
  ASSERT_TRUE(runChecks().passed);
  machine.setValetAnswer("zsh: command not found: valet\n");
  EXPECT_EQ(runChecks().log.last(), QStringLiteral("[FAIL] `valet --version` was loaded"));

  machine.setValetAnswer("Laravel Valet 4.1.2\n");
  // Valet answers properly again, so the JSON that breaks off after its key is the only fault
  // left.
  machine.files->setFile(StartupTestMachine::home(".config/valet/config.json"),
                         FakeFile::text(QStringLiteral("{\"tld\": ")));
  EXPECT_EQ(runChecks().log.last(), QStringLiteral("[FAIL] `config.json` was valid"));
}

TEST_F(StartupTest, AValetThatHangsIsEndedAndFailsTheVersionCheck) {
  // The shell double throws its time-out error at once, so the test does not wait out the 15
  // seconds.
  machine.shell->valetHangs = true;

  const Outcome outcome = runChecks();

  EXPECT_EQ(outcome.log.last(), QStringLiteral("[FAIL] `valet --version` was loaded"));
  // Searched in the full text, because lines() drops warnings and errors from the log.
  EXPECT_TRUE(outcome.printed.contains(QStringLiteral("did not answer within 15 seconds")));
}

TEST(StartupLabels, NameTheArchitectureAsTheUserKnowsIt) {
  EXPECT_EQ(Startup::architectureLabel(QStringLiteral("x86_64")), QStringLiteral("Intel"));
  EXPECT_EQ(Startup::architectureLabel(QStringLiteral("arm64")), QStringLiteral("Apple Silicon"));
  // An architecture without a label of its own comes back unchanged.
  EXPECT_EQ(Startup::architectureLabel(QStringLiteral("riscv64")), QStringLiteral("riscv64"));
}

TEST_F(StartupTest, TheMissingHomebrewAlertNamesTheMachineAndThePath) {
  machine.files->remove(QStringLiteral("/usr/local/bin/brew"));
  runChecks();
  ASSERT_EQ(machine.alerts->alerts().size(), 1U);
  EXPECT_EQ(machine.alerts->alerts().front().description,
            localized(QStringLiteral("alert.homebrew_missing.info"),
                      {QStringLiteral("Intel"), QStringLiteral("/usr/local/bin/brew")}));
}

struct ProbeCase {
  const char* name;
  const char* output;
  std::optional<const char*> version;  // what the probe stores; nothing: the version stays
  // Whether the output counts as coming from Valet, apart from any version: "Laravel Valet" alone
  // gives true and still stores no version.
  bool answered;
};

void PrintTo(const ProbeCase& probe, std::ostream* os) {
  *os << probe.name;
}

class ValetProbeTest : public StartupTest, public testing::WithParamInterface<ProbeCase> {};

TEST_P(ValetProbeTest, StoresTheVersionValetNames) {
  const ProbeCase& probe = GetParam();
  const VersionNumber before = VersionNumber::make(QStringLiteral("3.0.0"));
  // A version that no row uses, so "left alone" can be told from "stored". In the NoVersion row it
  // must still be 3.0.0 afterwards.
  Valet::shared().setVersion(before);
  machine.setValetAnswer(probe.output);
  EnvironmentManager environment;

  runInJobPumpingEvents([&environment] { environment.process(); });

  EXPECT_EQ(Valet::shared().version(),
            probe.version ? VersionNumber::make(QString::fromLatin1(*probe.version)) : before);
  // at() throws on a missing key, so the probe has to record false as well, not just leave the
  // value out.
  EXPECT_EQ(environment.values().at(EnvironmentProperty::hasValetInstalled), probe.answered);
  EXPECT_FALSE(environment.values().contains(EnvironmentProperty::hasHomebrewInstalled));
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ValetProbeTest,
    testing::Values(ProbeCase{"Plain", "Laravel Valet 4.1.2\n", "4.1.2", true},
                    ProbeCase{"VersionAnywhereInTheText", "2.18.1 Laravel Valet\n", "2.18.1", true},
                    ProbeCase{"NoVersion", "Laravel Valet\n", std::nullopt, true},
                    ProbeCase{"NotValet", "command not found: valet\n", std::nullopt, false},
                    ProbeCase{"Nothing", "", std::nullopt, false}),
    [](const testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

}  // namespace
