/*
 * Runs Corvane as a separate process against a fake Homebrew sandbox and judges its start-up by
 * the lines it prints. A test shapes the sandbox first and constructs a CorvaneProcess afterwards,
 * because the checks run as soon as the process starts; it then waits for a known line, compares
 * the log and asks the process to quit. One shared list of check names yields the expected log, so
 * a test states how far the start-up gets as a number of passed checks. The parameterized suite
 * breaks the sandbox in one way per variant and expects the log to end at the matching check.
 */
#include "corvane_process.h"
#include "default_pools.h"
#include "demonstration.h"
#include "end_to_end_test.h"

#include "base/platform_dialect.h"
#include "support/startup_check_names.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <functional>

namespace {

// The order matters as much as the names: index 0 is check 1, and the expected logs are built by
// walking the list from the front.
const QStringList& checkNames = startupCheckNames();

const QString ready = QStringLiteral("Corvane is ready to serve!");

class StartupEndToEndTest : public EndToEndTest {
protected:
  // The wait precedes the base teardown so that child processes get up to 20 seconds to end while
  // the fixture still stands. It is an EXPECT because a fatal assertion would return here and
  // leave out the base teardown.
  void TearDown() override {
    if (!IsSkipped()) {
      EXPECT_TRUE(FakeHomebrew::waitForChildrenToEnd(std::chrono::seconds(20)))
          << "processes of the application still ran after it ended";
    }
    EndToEndTest::TearDown();
  }
};

// The argument is a count of passed checks, not an index: expectedChecks(4) gives the architecture
// line and then checkNames[0] to checkNames[3], five lines in all, and 0 gives the architecture
// line alone. It must not exceed the length of checkNames, which is indexed without a test.
QStringList expectedChecks(int upTo) {
  QStringList lines = {
      QStringLiteral("[ARCH] The user is running Corvane with the architecture: x86_64")};
  for (int check = 0; check < upTo; ++check) {
    lines << QStringLiteral("[OK] ") + checkNames[check];
  }
  return lines;
}

TEST_F(StartupEndToEndTest, TheRealExecutableReachesReadyWithEveryCheckPassed) {
  CorvaneProcess corvane;

  ASSERT_TRUE(corvane.waitForLine(ready)) << corvane.lines().join(QLatin1Char('\n')).toStdString();

  // Whole lists are compared, so a check that is missing, repeated or out of order fails here, not
  // just one that reports a failure.
  EXPECT_EQ(corvane.checkLines(), expectedChecks(13));
  const QStringList& log = corvane.lines();
  // Each search begins after the previous match: a line found at index 7 makes the next search
  // start at 8. Other lines may stand in between, but these must come in this order.
  qsizetype from = 0;
  for (const QString& line :
       {QStringLiteral(
            "Corvane has determined the application has successfully passed all checks."),
        QStringLiteral("[BREW] The app has probably been installed directly."),
        QStringLiteral("[BREW] The app will be using the `nginx` formula."),
        QStringLiteral("Corvane has extracted the version number of Valet: 4.5.0"),
        QStringLiteral("Determining broken PHP-FPM..."), QStringLiteral("Setting up watchers..."),
        QStringLiteral("Detecting applications..."),
        QStringLiteral("Should present the first launch screen!"), ready}) {
    const qsizetype found = log.indexOf(line, from);
    EXPECT_GE(found, 0) << "not in order: " << line.toStdString();
    // A missing line leaves the position alone. Adding one to the -1 of a failed search would give
    // 0 and restart at the top, and later lines could then match out of order.
    from = found < 0 ? from : found + 1;
  }
  EXPECT_TRUE(corvane.quits());
  EXPECT_FALSE(corvane.errors().contains(QStringLiteral("No Icon set")) ||
               corvane.lines().join(QLatin1Char('\n')).contains(QStringLiteral("No Icon set")))
      << "the status item was shown before it had a picture";
}

// Every widget goes before the application object, whichever signal ends it.
TEST_F(StartupEndToEndTest, EachTerminationSignalEndsItCleanlyWithTheOnboardingWindowOpen) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    // Repeated in each round, because the reset at the end of the previous round sets the sandbox
    // up afresh.
    moveDefaultPoolsAside();
    CorvaneProcess corvane;
    ASSERT_TRUE(corvane.waitForLine(QStringLiteral("Should present the first launch screen!")));
    // No such line is expected, so this call simply uses up its 300 ms and its result is ignored.
    // The log line comes before the window, which needs a moment to open before the signal is
    // sent.
    corvane.waitForLine(QStringLiteral("(never)"), std::chrono::milliseconds(300));

    EXPECT_TRUE(corvane.quits(signal));
    // Fatal on purpose: the reset below must not replace the sandbox while processes of this round
    // still use it.
    ASSERT_TRUE(FakeHomebrew::waitForChildrenToEnd(std::chrono::seconds(20)));
    FakeHomebrew::reset();
  }
}

// Both launches use the same sandbox with no reset between them, so whatever the first one stored
// is there for the second.
TEST_F(StartupEndToEndTest, TheSecondLaunchCountsAgainWithoutTheOnboarding) {
  moveDefaultPoolsAside();
  {
    // The inner scope destroys the first process object before the second launch begins.
    CorvaneProcess first;
    ASSERT_TRUE(first.waitForLine(ready));
    EXPECT_TRUE(first.quits());
  }
  ASSERT_TRUE(FakeHomebrew::waitForChildrenToEnd(std::chrono::seconds(20)));
  CorvaneProcess second;
  ASSERT_TRUE(second.waitForLine(ready, std::chrono::seconds(20)))
      << second.lines().join(QLatin1Char('\n')).toStdString();
  // The first launch screen's line is printed before the ready line, so once ready has been seen
  // its absence is final.
  EXPECT_FALSE(second.lines().contains(QStringLiteral("Should present the first launch screen!")));
  EXPECT_TRUE(second.quits());
}

// Takes whole folders as well as files. A path that does not exist is no error, so a misspelt one
// shows up only as a check that unexpectedly passes.
void remove(const QString& path) {
  std::filesystem::remove_all(path.toStdString());
}

void write(const QString& path, const QByteArray& content) {
  FakeHomebrew::writeBytes(path, content);
}

struct SandboxVariant {
  // Becomes part of the test's name, so it must be unique among the variants and hold only
  // letters, digits and underscores.
  const char* name;
  // With 5, checks 1 to 4 must pass and checkNames[4] must be the one that fails.
  int check;  // 1-based
  // Stored as a function because the variants are created when the suite is registered, before a
  // test has its sandbox. The paths inside are therefore worked out only when the test body calls
  // it.
  std::function<void()> breakSandbox;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it a failure
// would show the struct's raw bytes.
void PrintTo(const SandboxVariant& variant, std::ostream* os) {
  *os << variant.name;
}

class FailingStartupEndToEndTest : public StartupEndToEndTest,
                                   public testing::WithParamInterface<SandboxVariant> {};

// The failing check's alert is modal, so the application waits in it: the log stops at the
// check's line and nothing of the passed sequence runs.
TEST_P(FailingStartupEndToEndTest, StopsAtTheBrokenCheckAndWaitsInItsAlert) {
  GetParam().breakSandbox();
  CorvaneProcess corvane;

  // Waits for the prefix alone, so that a failure of the wrong check is reported by the comparison
  // below and not as a timeout.
  const auto failed = corvane.waitForLineStartingWith(QStringLiteral("[FAIL] "));

  ASSERT_TRUE(failed) << corvane.lines().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(*failed, QStringLiteral("[FAIL] ") + checkNames[GetParam().check - 1]);
  // For check 5 this is the architecture line and four passed checks, with the failed line
  // appended as the sixth entry.
  QStringList expected = expectedChecks(GetParam().check - 1);
  expected << *failed;
  // A passing test spends the full 500 ms here. The running() test after it tells an application
  // waiting in its alert from one that has exited, which would not print the ready line either.
  EXPECT_FALSE(corvane.waitForLine(ready, std::chrono::milliseconds(500)));
  EXPECT_TRUE(corvane.running());
  EXPECT_EQ(corvane.checkLines(), expected);
  EXPECT_TRUE(corvane.quits());
}

QString prefixPath(const char* relative) {
  return FakeHomebrew::prefix() + QLatin1Char('/') + QLatin1String(relative);
}

QString homePath(const char* relative) {
  return FakeHomebrew::home() + QLatin1Char('/') + QLatin1String(relative);
}

QString sudoRules(const char* tool) {
  return PlatformDialect::sudoersFolder() + QLatin1Char('/') + QLatin1String(tool);
}

// A variant must leave the checks before its own intact, since the log ends at the first failure.
// A check inserted into the sequence shifts the numbers of those after it, and the 13 used for a
// complete run.
INSTANTIATE_TEST_SUITE_P(
    EachCheckAlone, FailingStartupEndToEndTest,
    testing::Values(
        SandboxVariant{"NoBrew", 1, [] { remove(prefixPath("bin/brew")); }},
        SandboxVariant{"NoLinkedPhp", 2, [] { FakeHomebrew::unlinkAll(); }},
        SandboxVariant{"NoPhpFormula", 3,
                       [] {
                         for (const auto& entry : QDir(prefixPath("opt"))
                                                      .entryList({QStringLiteral("php*")},
                                                                 QDir::AllEntries | QDir::System)) {
                           // QFile::remove deletes a link itself and leaves the folder it points
                           // to untouched.
                           QFile::remove(prefixPath("opt/") + entry);
                         }
                       }},
        SandboxVariant{"NoValet", 4,
                       [] {
                         // Valet is removed from both places, as a copy left in either could still
                         // satisfy the check.
                         remove(prefixPath("bin/valet"));
                         remove(homePath(".composer/vendor/bin/valet"));
                       }},
        SandboxVariant{
            "BrewRuleOfAnotherPrefix", 5,
            [] { write(sudoRules("brew"), "Cmnd_Alias BREW = /opt/homebrew/bin/brew *\n"); }},
        SandboxVariant{"NoValetRule", 6, [] { remove(sudoRules("valet")); }},
        SandboxVariant{"ServicesAnswerHtml", 7,
                       [] { FakeHomebrew::setServicesInfoAnswer(true, "<html>502</html>\n"); }},
        SandboxVariant{"ValetNotInstalled", 8, [] { remove(FakeHomebrew::valetPath()); }},
        SandboxVariant{
            "ValetConfigurationIsGarbage", 9,
            [] { write(FakeHomebrew::valetPath(QStringLiteral("config.json")), "{\"tld"); }},
        SandboxVariant{"WhichShadowsNode", 10,
                       [] {
                         write(prefixPath("bin/which"),
                               "#!/bin/sh\necho 'env: node: No such file or directory'\n");
                         // Without execute permission the command lookup would pass this script
                         // over and find the system's own which.
                         QFile::setPermissions(prefixPath("bin/which"),
                                               QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ExeOther |
                                                   QFile::ReadOther);
                       }},
        SandboxVariant{"ComposerPlatformIssues", 11,
                       [] {
                         // The text does contain a version number, 8.3.0, but it is PHP's. The
                         // start must stop at check 11, ahead of the check that needs Valet's
                         // version.
                         FakeHomebrew::setValetVersionAnswer(
                             "Composer detected issues in your platform: Your Composer "
                             "dependencies require a PHP version \">= 8.3.0\".\n");
                       }},
        SandboxVariant{"ValetPrintsNoVersion", 12,
                       [] { FakeHomebrew::setValetVersionAnswer("Laravel Valet\n"); }},
        SandboxVariant{"ValetFive", 13,
                       [] { FakeHomebrew::setValetVersionAnswer("Laravel Valet 5.0.0\n"); }}),
    [](const testing::TestParamInfo<SandboxVariant>& info) {
      return std::string(info.param.name);
    });

}  // namespace

namespace {

// What scripts/run starts Corvane in.
TEST_F(StartupEndToEndTest, TheDemonstrationSandboxStartsWithItsVersionsSitesAndConfiguration) {
  // The demonstration's layout replaces the one from the fixture and is then filled, both before
  // the launch.
  FakeHomebrew::reset(Demonstration::layout());
  Demonstration::populate();
  CorvaneProcess corvane;

  ASSERT_TRUE(corvane.waitForLine(ready)) << corvane.lines().join(QLatin1Char('\n')).toStdString();

  const QStringList& log = corvane.lines();
  EXPECT_EQ(corvane.checkLines(), expectedChecks(13));
  // QStringList::contains compares whole lines, so the versions must appear in exactly this order
  // and form.
  EXPECT_TRUE(log.contains(QStringLiteral(
      "The PHP versions that were detected are: [\"8.4\", \"8.3\", \"8.2\", \"8.1\", "
      "\"7.4\"]")));
  EXPECT_TRUE(log.contains(QStringLiteral("12 sites & 3 proxies have been scanned.")));
  // The configuration is read while the application starts, before its log could be set.
  EXPECT_TRUE(log.contains(QStringLiteral(
      "A custom ~/.config/corvane/config.json file was found. Attempting to parse...")));
  EXPECT_TRUE(log.contains(
      QStringLiteral("The ~/.config/corvane/config.json file was successfully parsed.")));
  EXPECT_TRUE(log.contains(QStringLiteral("There are 2 custom presets.")));
  EXPECT_TRUE(log.contains(QStringLiteral("There are custom services: [\"mailpit\"]")));
  // filter() matches parts of lines, so the message is caught whatever text surrounds it.
  EXPECT_TRUE(log.filter(QStringLiteral("A default `www.conf` file was found")).isEmpty())
      << "the demonstration's pools are set up already";
  EXPECT_TRUE(corvane.quits());
}

}  // namespace

namespace {

TEST_F(StartupEndToEndTest, AConfigurationFileThatIsNoJsonIsReportedAndTheStartGoesOn) {
  // The list is never closed and the text has no enclosing object, so parsing must fail. The file
  // has to be there before the launch because it is read during the start-up.
  FakeHomebrew::writeBytes(FakeHomebrew::home() + QStringLiteral("/.config/corvane/config.json"),
                           "presets: [oops");
  CorvaneProcess corvane;

  ASSERT_TRUE(corvane.waitForLine(ready)) << corvane.lines().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(corvane.lines().contains(QStringLiteral(
      "[W] The ~/.config/corvane/config.json file seems to be missing or malformed.")));
  EXPECT_TRUE(corvane.quits());
}

}  // namespace
