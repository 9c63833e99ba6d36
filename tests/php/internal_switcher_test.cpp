/*
 * Runs version switches against an in-memory disk and a recording shell, and checks the commands,
 * the files and the log they leave behind. A switch first unlinks and stops the available versions
 * in parallel, then links and starts the chosen one, starts the isolated ones and restarts nginx.
 * The helpers build the expected commands from the active Homebrew prefix, and afterStops() splits
 * off the parallel phase, whose order varies, so that the rest can be compared as an exact list.
 * The parameterised tests run once for each of the two prefixes.
 */
#include "php/internal_switcher.h"

#include "base/doubles/testable_file_system.h"
#include "base/files/active_file_system.h"
#include "base/files/file_system_error.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/platform_dialect.h"
#include "base/process/active_shell.h"

#include "support/qt_printers.h"
#include "support/recording_shell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

using testing::HasSubstr;
using testing::Not;
using testing::UnorderedElementsAreArray;

namespace {

// Also gives the suffix of the parameterised test names, so a result has to be unique and made of
// letters, digits or underscores.
const char* prefixName(Paths::HomebrewDir dir) {
  return dir == Paths::HomebrewDir::opt ? "AppleSilicon" : "Intel";
}

}  // namespace

// The prefix's name in a failure, not its bytes. It stands beside the enumeration (in the global
// namespace), where GoogleTest's printer looks for it.
static void PrintTo(Paths::HomebrewDir dir, std::ostream* out) {
  *out << prefixName(dir);
}

namespace {

// Serves both as the home of the in-memory disk and in the expected socket paths, so the two
// agree.
const QString home = QStringLiteral("/Users/nico");

// The in-memory disk, able to refuse a move or a removal.
class RefusingFileSystem : public TestableFileSystem {
public:
  using TestableFileSystem::TestableFileSystem;

  bool refuseMoves = false;
  bool refuseRemovals = false;

  // Throws before the disk is touched, so a refused move leaves both files as they were. The flag
  // is read at each call and can be changed between two switches.
  void move(const QString& from, const QString& to) override {
    if (refuseMoves) {
      throw FileSystemError(FileSystemError::permissionDenied, to);
    }
    TestableFileSystem::move(from, to);
  }
  void remove(const QString& path) override {
    if (refuseRemovals) {
      throw FileSystemError(FileSystemError::permissionDenied, path);
    }
    TestableFileSystem::remove(path);
  }
};

// Holds every unlink until `expected` of them are under way at once; a stop phase that ran one
// version after another would never get there and gives up after a generous wait.
class GatheringShell : public RecordingShell {
public:
  // The count has to equal the number of versions that will be unlinked. With a larger one the
  // calls would wait out their time.
  explicit GatheringShell(int expected) : expected(expected) {}

  ShellOutput capture(const QString& command) override {
    // Other commands pass straight through. The spaces on both sides keep the match to the brew
    // subcommand.
    if (command.contains(QLatin1String(" unlink "))) {
      std::unique_lock lock(gate);
      ++arrived;
      // Wakes all waiters, because the last arrival lets all of them go on together. With four
      // expected, three wait and the fourth finds the condition already met.
      opened.notify_all();
      // The wait gives up the mutex, so the other calls can get in and be counted. The count never
      // falls, so a thread that wakes late still finds the condition true.
      if (!opened.wait_for(lock, std::chrono::seconds(10),
                           [this] { return arrived >= expected; })) {
        timedOut = true;
      }
    }
    return RecordingShell::capture(command);
  }

  bool everyUnlinkWasUnderWayAtOnce() const {
    const std::lock_guard lock(gate);
    // The count alone proves nothing: four unlinks run one after another would also end at 4, but
    // the first three would each have timed out. The timeout flag tells the two apart.
    return arrived == expected && !timedOut;
  }

private:
  const int expected;
  mutable std::mutex gate;
  std::condition_variable opened;
  int arrived = 0;
  bool timedOut = false;
};

// A switch on the in-memory disk and a shell that records what it is asked, under one Homebrew
// prefix; the log is captured.
class InternalSwitcherTest : public testing::TestWithParam<Paths::HomebrewDir> {
protected:
  // The tests read progress lines from the log, so the verbosity is raised for them. The logger is
  // shared by the whole process, so TearDown() sets it to warning again.
  void SetUp() override { Log::shared().setVerbosity(Log::Verbosity::info); }
  void TearDown() override { Log::shared().setVerbosity(Log::Verbosity::warning); }

  QString brew(const QString& command) const { return Paths::brew() + QLatin1Char(' ') + command; }
  QString sudoBrew(const QString& command) const { return QStringLiteral("sudo ") + brew(command); }
  // Takes the version without its dot: 8.1 is passed as "81" and gives valet81.sock as the source
  // and valet.sock as the link.
  QString socketLink(const QString& compact) const {
    return QStringLiteral("ln %1 '%2/.config/valet/valet%3.sock' '%2/.config/valet/valet.sock'")
        .arg(PlatformDialect::symlinkReplaceOptions(), home, compact);
  }
  // The unlink comes first and runs as the user, the stop second and with sudo. afterStops()
  // relies on this order when it takes the first and the last entry.
  QStringList stopsOf(const QString& formula) const {
    return {brew(QStringLiteral("unlink '%1'").arg(formula)),
            sudoBrew(QStringLiteral("services stop '%1'").arg(formula))};
  }

  // Switches from a job, as the menu does; returns what was logged.
  std::string performSwitch(const SwitchEnvironment& environment, const QString& version) {
    // The log goes to standard output, so that is what gets captured. The capture has to start
    // before the job and end after it.
    testing::internal::CaptureStdout();
    // get() waits for the job, which keeps the captured references valid and the log complete. An
    // exception from the switch would surface here.
    Jobs::run([&] { InternalSwitcher(environment).performSwitch(version); }).get();
    return testing::internal::GetCapturedStdout();
  }

  // The commands after the stop phase, once every stop of `stopped` was seen before them, each
  // version's unlink before its stop.
  QStringList afterStops(const QStringList& stoppedFormulae) const {
    const QStringList commands = shell->commands();
    QStringList expectedStops;
    for (const QString& formula : stoppedFormulae) {
      expectedStops << stopsOf(formula);
      // indexOf() gives -1 for a command that was not run, and the check below then fails for a
      // missing unlink as well as for a missing stop.
      const qsizetype unlink = commands.indexOf(stopsOf(formula).first());
      const qsizetype stop = commands.indexOf(stopsOf(formula).last());
      EXPECT_TRUE(unlink >= 0 && unlink < stop) << formula.toStdString();
    }
    // Two commands per formula: for three formulae the first six commands are the stop phase, in
    // any order among the versions, and the rest begins at the seventh.
    const QStringList stopPhase = commands.mid(0, expectedStops.size());
    EXPECT_THAT(stopPhase, UnorderedElementsAreArray(expectedStops));
    return commands.mid(expectedStops.size());
  }

  // Declared first, so the prefix is already in force when the other members are built.
  Paths::PrefixOverride prefix{GetParam()};
  std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
  std::shared_ptr<RefusingFileSystem> files =
      std::make_shared<RefusingFileSystem>(FakeFiles{}, home);
  ActiveShell::Override shellGuard{shell};
  ActiveFileSystem::Override filesGuard{files};
};

TEST_P(InternalSwitcherTest, stopsEveryVersionBeforeStartingTheChosenAndTheIsolatedOnes) {
  // In order: the available versions, the version behind the plain php formula, whether isolation
  // is supported, and the versions that sites are isolated on.
  const SwitchEnvironment environment{
      {QStringLiteral("8.2"), QStringLiteral("8.1"), QStringLiteral("8.0")},
      QStringLiteral("8.2"),
      true,
      // Two sites on 8.0, one on the target itself, one on a version that is not available.
      {QStringLiteral("8.0"), QStringLiteral("8.1"), QStringLiteral("8.0"), QStringLiteral("7.4")}};

  const std::string log = performSwitch(environment, QStringLiteral("8.1"));

  // 8.0 is isolated twice but started once, and 8.1 is not started again as an isolated version
  // because it is the target. 7.4 was not available, so it is not stopped, yet it is started. The
  // link and the socket are for the target alone.
  EXPECT_EQ(
      afterStops({QStringLiteral("php"), QStringLiteral("php@8.1"), QStringLiteral("php@8.0")}),
      (QStringList{brew(QStringLiteral("link 'php@8.1' --overwrite --force")),
                   sudoBrew(QStringLiteral("services start 'php@8.1'")),
                   socketLink(QStringLiteral("81")),
                   sudoBrew(QStringLiteral("services start 'php@8.0'")),
                   sudoBrew(QStringLiteral("services start 'php@7.4'")),
                   sudoBrew(QStringLiteral("services restart nginx"))}));
  EXPECT_THAT(log, HasSubstr("Switching to 8.1, unlinking all versions...\n"));
  EXPECT_THAT(log, HasSubstr("These versions have been unlinked: [\"8.2\", \"8.1\", \"8.0\"]\n"));
  EXPECT_THAT(log, HasSubstr("Will start PHP 8.1... (primary: true)\n"));
  EXPECT_THAT(log, HasSubstr("Will start PHP 8.0... (primary: false)\n"));
  EXPECT_THAT(log, HasSubstr("php@8.0 is an isolated PHP version, starting services only...\n"));
  EXPECT_THAT(log, HasSubstr("Symlinked new socket version (valet81.sock → valet.sock).\n"));
  EXPECT_THAT(log, HasSubstr("Restarting nginx, just to be sure!\nThe new version(s) have been "
                             "linked!\n"));
}

TEST_P(InternalSwitcherTest, withoutIsolationOnlyTheChosenVersionStartsAndTheSocketStays) {
  // 7.4 is listed as isolated, but isolation is off: it is stopped with the others and not started
  // again, and no socket link is made.
  const SwitchEnvironment valet2{
      {QStringLiteral("8.2"), QStringLiteral("7.4")}, std::nullopt, false, {QStringLiteral("7.4")}};

  performSwitch(valet2, QStringLiteral("8.2"));

  // Without the alias every version is a versioned formula, the target too.
  EXPECT_EQ(afterStops({QStringLiteral("php@8.2"), QStringLiteral("php@7.4")}),
            (QStringList{brew(QStringLiteral("link 'php@8.2' --overwrite --force")),
                         sudoBrew(QStringLiteral("services start 'php@8.2'")),
                         sudoBrew(QStringLiteral("services restart nginx"))}));
}

TEST_P(InternalSwitcherTest, theAliasVersionIsThePlainFormulaAndAnUnavailableTargetIsNotStopped) {
  struct Case {
    const char* name;
    QStringList available;
    QString target;
    QStringList stopped;
    QString formula;
  };
  const Case cases[] = {
      {.name = "alias target",
       .available = {QStringLiteral("8.2"), QStringLiteral("8.1")},
       .target = QStringLiteral("8.2"),
       .stopped = {QStringLiteral("php"), QStringLiteral("php@8.1")},
       .formula = QStringLiteral("php")},
      {.name = "target not available",
       .available = {QStringLiteral("8.2")},
       .target = QStringLiteral("8.3"),
       .stopped = {QStringLiteral("php")},
       .formula = QStringLiteral("php@8.3")},
      {.name = "nothing available",
       .available = {},
       .target = QStringLiteral("8.1"),
       .stopped = {},
       .formula = QStringLiteral("php@8.1")},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each round gets a shell with no commands in it. The member is replaced too, because
    // afterStops() reads from it, while the override lasts until the end of the round.
    shell = std::make_shared<RecordingShell>();
    const ActiveShell::Override fresh(shell);

    const std::string log =
        performSwitch({test.available, QStringLiteral("8.2"), true, {}}, test.target);

    EXPECT_EQ(afterStops(test.stopped),
              (QStringList{brew(QStringLiteral("link '%1' --overwrite --force").arg(test.formula)),
                           sudoBrew(QStringLiteral("services start '%1'").arg(test.formula)),
                           socketLink(QString(test.target).remove(QLatin1Char('.'))),
                           sudoBrew(QStringLiteral("services restart nginx"))}));
    // With nothing to stop, the stop phase is empty and the switch goes straight to the link, but
    // it still logs the empty list.
    if (test.available.isEmpty()) {
      EXPECT_THAT(log, HasSubstr("These versions have been unlinked: []\n"));
    }
  }
}

TEST_P(InternalSwitcherTest, movesEachDefaultPoolAsideReplacingAnOlderCopy) {
  const QString pool82 = InternalSwitcher::defaultPoolPath(QStringLiteral("8.2"));
  const QString pool81 = InternalSwitcher::defaultPoolPath(QStringLiteral("8.1"));
  EXPECT_EQ(pool82, Paths::prefix() + QStringLiteral("/etc/php/8.2/php-fpm.d/www.conf"));
  const QString valetPool81 =
      Paths::prefix() + QStringLiteral("/etc/php/8.1/php-fpm.d/valet-fpm.conf");
  files->setFile(pool82, FakeFile::text(QStringLiteral("[www] new")));
  // A copy left from an earlier switch already has the name that the new one needs. It has to be
  // removed before the move, and the contents "new" and "old" show which of the two survived.
  files->setFile(pool82 + QStringLiteral(".disabled-by-corvane"),
                 FakeFile::text(QStringLiteral("[www] old")));
  files->setFile(valetPool81, FakeFile::text(QStringLiteral("[valet]")));

  const std::string log =
      performSwitch({{QStringLiteral("8.2"), QStringLiteral("8.1")}, std::nullopt, true, {}},
                    QStringLiteral("8.1"));

  EXPECT_FALSE(files->fileExists(pool82));
  EXPECT_EQ(files->readString(pool82 + QStringLiteral(".disabled-by-corvane")),
            QStringLiteral("[www] new"));
  EXPECT_EQ(files->readString(valetPool81), QStringLiteral("[valet]"));
  EXPECT_FALSE(files->fileExists(pool81 + QStringLiteral(".disabled-by-corvane")));
  EXPECT_THAT(log, HasSubstr("A moved `www.conf.disabled-by-corvane` file was found for PHP 8.2, "
                             "cleaning up so the newer `www.conf` can be moved again.\n"));
  EXPECT_THAT(log, HasSubstr("Success: A default `www.conf` file was disabled for PHP 8.2.\n"));
  // A version without a default pool is passed over without a word, neither as cleaned up nor as
  // disabled.
  EXPECT_THAT(log, Not(HasSubstr("for PHP 8.1")));
}

TEST_P(InternalSwitcherTest, aPoolThatCannotBeMovedIsLoggedAndTheSwitchGoesOn) {
  const QString pool = InternalSwitcher::defaultPoolPath(QStringLiteral("8.2"));
  const QString disabled = InternalSwitcher::disabledPoolPath(QStringLiteral("8.2"));
  struct Case {
    const char* name;
    bool olderCopy;
    bool refuseRemovals;
    bool refuseMoves;
  };
  // The first round has no older copy and fails at the move itself. The second fails one step
  // earlier, at the removal, and must then not go on to the move.
  const Case cases[] = {{"move refused", false, false, true},
                        {"removal refused, so no move", true, true, false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    shell = std::make_shared<RecordingShell>();
    const ActiveShell::Override fresh(shell);
    files->setFiles({{pool, FakeFile::text(QStringLiteral("new"))}});
    if (test.olderCopy) {
      files->setFile(disabled, FakeFile::text(QStringLiteral("old")));
    }
    // Both flags are set in every round, so the refusal of the first does not carry over into the
    // second.
    files->refuseMoves = test.refuseMoves;
    files->refuseRemovals = test.refuseRemovals;

    const std::string log =
        performSwitch({{QStringLiteral("8.2")}, std::nullopt, false, {}}, QStringLiteral("8.2"));

    EXPECT_THAT(log, HasSubstr("[E] "));
    EXPECT_THAT(log, Not(HasSubstr("Success: A default")));
    EXPECT_EQ(files->readString(pool), QStringLiteral("new"));
    // Three commands follow the stops: link, start and the restart of nginx. There is no socket
    // link because isolation is off here.
    EXPECT_EQ(afterStops({QStringLiteral("php@8.2")}).size(), 3);
  }
}

TEST_P(InternalSwitcherTest, stopsTheVersionsInParallel) {
  const QStringList versions = {QStringLiteral("8.3"), QStringLiteral("8.2"), QStringLiteral("8.1"),
                                QStringLiteral("8.0")};
  const auto gathering = std::make_shared<GatheringShell>(static_cast<int>(versions.size()));
  // Takes the place of the fixture's shell for this test, so the commands are read from the
  // gathering shell and not through afterStops().
  const ActiveShell::Override guard(gathering);

  performSwitch({versions, QStringLiteral("8.3"), true, {}}, QStringLiteral("8.1"));

  EXPECT_TRUE(gathering->everyUnlinkWasUnderWayAtOnce());
  // Four versions give eight stop commands; link, start, socket link and the restart of nginx add
  // four more, which makes 12.
  EXPECT_EQ(gathering->commands().size(), 2 * versions.size() + 4);
}

TEST(InternalSwitcherVersionsTest, targetFirstThenEachIsolatedVersionOnce) {
  // No versions are available here, which shows that the list depends on the target and the
  // isolated versions alone.
  const InternalSwitcher switcher({{},
                                   std::nullopt,
                                   true,
                                   {QStringLiteral("7.4"), QStringLiteral("8.3"),
                                    QStringLiteral("7.4"), QStringLiteral("8.1")}});
  // The isolated versions keep the order in which they first appear: 7.4 comes before 8.3 and its
  // second entry is dropped, as is 8.1, which already leads the list as the target.
  EXPECT_EQ(switcher.getVersionsToBeHandled(QStringLiteral("8.1")),
            (QStringList{QStringLiteral("8.1"), QStringLiteral("7.4"), QStringLiteral("8.3")}));
}

INSTANTIATE_TEST_SUITE_P(BothPrefixes, InternalSwitcherTest,
                         testing::Values(Paths::HomebrewDir::opt, Paths::HomebrewDir::usr),
                         [](const auto& info) { return prefixName(info.param); });

}  // namespace
