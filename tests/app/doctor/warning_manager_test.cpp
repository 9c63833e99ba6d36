/*
 * Exercises the start-up diagnosis: a WarningManager runs its list of evaluations inside a job,
 * keeps those whose command returns true, and publishes the result on the main thread along with a
 * menu rebuild. Recording doubles stand behind the active shell, disk and main menu, so a check
 * that asks for a command or a folder gets a prepared answer. install() has to come before a check
 * runs, and evaluate() carries one run through to its published list. The superseding test drives
 * two overlapping runs by hand instead, since evaluate() expects its own run to publish exactly
 * once.
 */
#include "app/doctor/warning_manager.h"

#include "base/doubles/testable_file_system.h"
#include "base/files/active_file_system.h"
#include "base/jobs/jobs.h"
#include "base/process/active_shell.h"
#include "support/captured_log.h"
#include "support/drain_main_thread.h"
#include "support/pump_events.h"
#include "support/qt_printers.h"
#include "support/recording_main_menu.h"
#include "support/recording_shell.h"
#include "support/scoped_environment_variable.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <atomic>
#include <future>
#include <memory>

namespace {

const QString sysctl = QStringLiteral("sysctl -n sysctl.proc_translated");
const QString home = QStringLiteral("/Users/marlene");
const QString helpers = home + QStringLiteral("/.config/corvane/bin");

// The doubles are held by shared pointers of their own, so a test can read what they recorded
// while the overrides keep them in use.
class DoctorTest : public testing::Test {
protected:
  // The real checks, with the shell and disk doubles in place and no doctor mode.
  void install(const QString& path, std::optional<FakeFile> usrLocalBin) {
    // A new shell per call means a loop over cases starts with an empty command record and no
    // answer left from the case before.
    shell = std::make_shared<RecordingShell>(path);
    FakeFiles files;
    // Without a value the disk has no /usr/local/bin at all, which is a separate case from a
    // folder that exists but cannot be written.
    if (usrLocalBin) {
      files.emplace(QStringLiteral("/usr/local/bin"), *usrLocalBin);
    }
    disk = std::make_shared<TestableFileSystem>(files, home);
    // On a repeated call, emplace() destroys the override it still holds before it builds the next
    // one.
    installedShell.emplace(shell);
    installedDisk.emplace(disk);
  }

  static QStringList names(const std::vector<Warning>& list) {
    QStringList result;
    for (const Warning& warning : list) {
      result << warning.name;
    }
    return result;
  }

  // Runs one evaluation as the start-up does and waits until its list is published.
  void evaluate(WarningManager& manager) {
    QSignalSpy published(&manager, &WarningManager::warningsChanged);
    bool publishedOnMainThread = false;
    // With no receiver object given, connect() runs the lambda directly in the emitting thread, so
    // the flag tells where the signal was sent from.
    const QMetaObject::Connection watch =
        QObject::connect(&manager, &WarningManager::warningsChanged,
                         [&] { publishedOnMainThread = Jobs::isMainThread(); });
    runInJobPumpingEvents([&manager] { manager.checkForWarnings(); });
    // The end of the job is not yet the end of the run: the list is handed to the main thread,
    // whose queue must be emptied before the signal is counted.
    ASSERT_TRUE(drainMainThread());
    // The lambda writes to a local variable of this function, so the connection must not outlive
    // the call.
    QObject::disconnect(watch);
    EXPECT_EQ(published.count(), 1);
    EXPECT_TRUE(publishedOnMainThread);
  }

  ScopedEnvironmentVariable noDoctorMode{"EXTREME_DOCTOR_MODE"};
  std::shared_ptr<RecordingShell> shell;
  std::shared_ptr<TestableFileSystem> disk;
  // Declared after the doubles and therefore destroyed before them.
  std::optional<ActiveShell::Override> installedShell;
  std::optional<ActiveFileSystem::Override> installedDisk;
  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  ActiveMainMenu::Override installedMenu{menu};
};

// The answer is trimmed and then compared as text with "1". That is why "  \t1 \n" counts, while
// "01" does not although it equals one as a number, and "1 1" does not because the inner blank
// stays.
TEST_F(DoctorTest, RosettaIsPresentOnlyWhenTheAnswerIsOne) {
  const struct {
    const char* name;
    ShellOutput answer;
    bool present;
  } cases[] = {
      {"one", {"1", ""}, true},
      {"one and a line break", {"1\n", ""}, true},
      {"blanks around", {"  \t1 \n", ""}, true},
      {"no such key (Intel)", {"", "sysctl: unknown oid"}, false},
      {"zero", {"0\n", ""}, false},
      {"leading zero", {"01", ""}, false},
      {"two ones", {"1 1", ""}, false},
      {"one on standard error only", {"", "1"}, false},
  };
  // The position in the default list matters: Rosetta is first, the helpers second. The command
  // looks up the active shell when it is called, so it can be taken from the list before install()
  // has run.
  const Warning rosetta = WarningManager::defaultEvaluations().at(0);
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    install(helpers, {});
    shell->setAnswer(sysctl, entry.answer);
    EXPECT_EQ(rosetta.command(), entry.present);
    // The exact list also shows that the check asks once and tries no second command.
    EXPECT_EQ(shell->commands(), QStringList{sysctl});
  }
}

// The warning needs both conditions: the helpers folder is not found in the path, and
// /usr/local/bin is not a writable folder. The path text is searched as a whole, so an entry
// ending in "binaries" also matches the folder ending in "bin".
TEST_F(DoctorTest, HelpersArePresentWhenNeitherOnThePathNorLinkable) {
  const struct {
    const char* name;
    QString path;
    std::optional<FakeFile> usrLocalBin;
    bool present;
  } cases[] = {
      {"on the path", "/usr/bin:" + helpers + ":/bin", {}, false},
      {"inside a longer entry", "/usr/bin:" + helpers + "aries", {}, false},
      {"not on the path, writable", "/usr/bin:/bin", FakeFile::directory(), false},
      {"not on the path, read-only", "/usr/bin:/bin", FakeFile{FakeFileType::directory, {}, true},
       true},
      {"not on the path, missing", "/usr/bin:/bin", {}, true},
      {"another user's folder", "/Users/other/.config/corvane/bin", FakeFile::directory(), false},
      {"another user's folder, no link", "/Users/other/.config/corvane/bin", {}, true},
  };
  const Warning helpersWarning = WarningManager::defaultEvaluations().at(1);
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    install(entry.path, entry.usrLocalBin);
    EXPECT_EQ(helpersWarning.command(), entry.present);
    // The path comes from the shell object itself, so this check runs no command.
    EXPECT_TRUE(shell->commands().isEmpty());
  }
}

TEST_F(DoctorTest, BothProblemsAreListedAndLoggedInOrder) {
  // The short path lacks the helpers and the disk has no /usr/local/bin, which triggers the second
  // warning; the answer set next triggers the first.
  install("/usr/bin", {});
  shell->setAnswer(sysctl, {"1\n", ""});
  WarningManager manager(WarningManager::defaultEvaluations());
  CapturedLog log;
  evaluate(manager);
  EXPECT_EQ(names(manager.warnings()),
            (QStringList{"Running Corvane with Rosetta on M1",
                         "Helpers cannot be symlinked and not in PATH"}));
  // A listed warning keeps the id of the evaluation it came from, so the two can be matched.
  EXPECT_EQ(manager.warnings()[0].id, manager.evaluations()[0].id);
  EXPECT_EQ(log.qText(),
            "[DOCTOR] Running Corvane with Rosetta on M1 (!)\n"
            "[DOCTOR] Helpers cannot be symlinked and not in PATH (!)\n");
  EXPECT_EQ(menu->calls(), QStringList{"rebuildMenu"});
}

TEST_F(DoctorTest, NoProblemPublishesAnEmptyListAndStillRebuildsTheMenu) {
  install(helpers, {});
  WarningManager manager(WarningManager::defaultEvaluations());
  CapturedLog log;
  evaluate(manager);
  EXPECT_TRUE(manager.warnings().empty());
  EXPECT_EQ(log.qText(), "");
  // The rebuild does not depend on finding a problem, so a menu built earlier also learns that the
  // list is empty.
  EXPECT_EQ(menu->calls(), QStringList{"rebuildMenu"});
}

TEST_F(DoctorTest, ExtremeModeListsEverythingWithoutRunningAnyCheck) {
  install("/usr/bin", {});
  // Takes over from the fixture's setting of the same variable until this test ends, and must be
  // in place before evaluate().
  const ScopedEnvironmentVariable doctorMode("EXTREME_DOCTOR_MODE", QByteArray(""));
  WarningManager manager(WarningManager::defaultEvaluations());
  CapturedLog log;
  evaluate(manager);
  EXPECT_EQ(names(manager.warnings()), names(manager.evaluations()));
  EXPECT_EQ(manager.warnings().size(), 2u);
  // The shell would have recorded the sysctl call, so an empty record shows that the commands were
  // skipped, not run and ignored.
  EXPECT_TRUE(shell->commands().isEmpty());
  EXPECT_EQ(log.qText(), "");
  EXPECT_EQ(menu->calls(), QStringList{"rebuildMenu"});
}

TEST_F(DoctorTest, EachWarningHasItsTextsAndADocumentationPage) {
  const std::vector<Warning> warnings = WarningManager::defaultEvaluations();
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].title, "warnings.arm_compatibility.title");
  EXPECT_EQ(warnings[0].paragraphs, QStringList{"warnings.arm_compatibility.description"});
  EXPECT_EQ(warnings[1].title, "warnings.helper_permissions.title");
  EXPECT_EQ(warnings[1].paragraphs, (QStringList{"warnings.helper_permissions.description",
                                                 "warnings.helper_permissions.unavailable",
                                                 "warnings.helper_permissions.symlink"}));
  for (const Warning& warning : warnings) {
    ASSERT_TRUE(warning.url.has_value());
    EXPECT_TRUE(QUrl(*warning.url, QUrl::StrictMode).isValid());
    EXPECT_FALSE(warning.id.isNull());
  }
  EXPECT_NE(warnings[0].id, warnings[1].id);
}

// Two runs overlap here, and the one started last must win even though the other finishes after
// it.
TEST_F(DoctorTest, ANewerEvaluationSupersedesOneStillRunning) {
  // The first evaluation's first check hangs until the second evaluation has published.
  std::promise<void> release;
  // The check is a copyable callable, which a plain future cannot be captured in; a shared future
  // can be copied along with it.
  std::shared_future<void> released = release.get_future().share();
  auto calls = std::make_shared<std::atomic<int>>(0);
  std::vector<Warning> possible{
      Warning::make(
          [released, calls] {
            // The first call blocks and later ones pass. The older run takes number 1 and waits,
            // the newer run gets number 2 and goes on.
            if (++*calls == 1) {
              released.wait();
            }
            return true;
          },
          "first", "t1", {}, {}),
      Warning::make([] { return true; }, "second", "t2", {}, {}),
  };
  WarningManager manager(possible);
  QSignalSpy published(&manager, &WarningManager::warningsChanged);
  auto older = Jobs::run([&manager] { manager.checkForWarnings(); });
  // The newer run may start only once the older one is inside its check. Otherwise it could take
  // the first call itself and wait for a release that comes after it.
  ASSERT_TRUE(pumpEventsUntil([&] { return calls->load() == 1; }));
  runInJobPumpingEvents([&manager] { manager.checkForWarnings(); });
  ASSERT_TRUE(drainMainThread());
  EXPECT_EQ(published.count(), 1);
  EXPECT_EQ(names(manager.warnings()), (QStringList{"first", "second"}));

  release.set_value();
  // The older job uses the manager by reference, so it has to finish before the manager goes out
  // of scope.
  ASSERT_TRUE(pumpEventsUntilReady(older));
  ASSERT_TRUE(drainMainThread());
  // Both runs would yield the same two names, so the list alone could not reveal a late
  // publication; the signal count and the single menu rebuild do.
  EXPECT_EQ(published.count(), 1) << "the older evaluation published nothing";
  EXPECT_EQ(names(manager.warnings()), (QStringList{"first", "second"}));
  EXPECT_EQ(menu->calls(), QStringList{"rebuildMenu"});
}

}  // namespace
