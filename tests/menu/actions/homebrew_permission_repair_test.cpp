/*
 * Follows the permission repair from its setup, through the shell line built from it, to the
 * administrator prompt that runs the line. The line is compared as text, then executed by a real
 * /bin/sh with brew and chown replaced by scripts that log their arguments, and at last passed
 * through a fake pkexec, which shows that quoting survives each stage. The prompt's result is an
 * optional error kind: no value means success, and a value becomes a HomebrewPermissionError when
 * the repair is started through Actions. The fake tools live in temporary folders, so no real
 * service is stopped and no real file changes its owner.
 */
#include "menu/actions/homebrew_permission_repair.h"

#include "menu/actions/actions.h"
#include "platform/homebrew_permission_error.h"
#include "platform/pkexec_administrator_prompt.h"

#include "menu/recording_doubles.h"
#include "support/captured_log.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace menu_views;

using Kind = HomebrewPermissionError::Kind;
using RepairSetup = HomebrewPermissionRepair::Setup;

TEST(HomebrewPermissionRepairTest, StopsThenReownsEachFormulaWithEveryWordQuoted) {
  // An Intel Mac with plain nginx, 8.2 (the alias version) and 8.1 available.
  const RepairSetup intel{"/usr/local", "nginx", {"php", "php@8.1"}, "dev"};
  // The setup never names dnsmasq: it is added after nginx, ahead of the PHP formulae.
  EXPECT_EQ(HomebrewPermissionRepair::formulae(intel),
            (QStringList{"nginx", "dnsmasq", "php", "php@8.1"}));
  // All services are stopped before the first change of owner. The && makes each step depend on
  // the one before it, so a stop that fails leaves every Cellar folder as it was.
  EXPECT_EQ(HomebrewPermissionRepair::commandLine(intel),
            "'/usr/local/bin/brew' 'services' 'stop' 'nginx' && "
            "'/usr/local/bin/brew' 'services' 'stop' 'dnsmasq' && "
            "'/usr/local/bin/brew' 'services' 'stop' 'php' && "
            "'/usr/local/bin/brew' 'services' 'stop' 'php@8.1' && "
            "'chown' '-R' 'dev:admin' '/usr/local/Cellar/nginx' && "
            "'chown' '-R' 'dev:admin' '/usr/local/Cellar/dnsmasq' && "
            "'chown' '-R' 'dev:admin' '/usr/local/Cellar/php' && "
            "'chown' '-R' 'dev:admin' '/usr/local/Cellar/php@8.1'");

  // With no PHP formulae the list shrinks to nginx-full and dnsmasq, which gives two stops and two
  // chown calls without a stray separator.
  const RepairSetup bare{"/opt/homebrew", "nginx-full", {}, "dev"};
  EXPECT_EQ(HomebrewPermissionRepair::commandLine(bare),
            "'/opt/homebrew/bin/brew' 'services' 'stop' 'nginx-full' && "
            "'/opt/homebrew/bin/brew' 'services' 'stop' 'dnsmasq' && "
            "'chown' '-R' 'dev:admin' '/opt/homebrew/Cellar/nginx-full' && "
            "'chown' '-R' 'dev:admin' '/opt/homebrew/Cellar/dnsmasq'");
}

// A Homebrew prefix whose brew, and a PATH whose chown, only write down their arguments, one
// call per line with the arguments separated by "|".
class RecordedTools {
public:
  RecordedTools() {
    QDir(temp.path()).mkpath(QStringLiteral("prefix/bin"));
    QDir(temp.path()).mkpath(QStringLiteral("tools"));
    // Both tools share this script and tell themselves apart by the base name of $0. The braces
    // group the output so that one append writes the whole call, and each argument gets its own
    // "|", which makes a wrongly split word visible as an extra field.
    const QString recorder = QStringLiteral(
                                 "#!/bin/sh\n{ printf '%s' \"$(basename \"$0\")\"; "
                                 "for a in \"$@\"; do printf '|%s' \"$a\"; done; "
                                 "echo; } >> '") +
                             log() + QStringLiteral("'\n");
    write(prefix() + QStringLiteral("/bin/brew"), recorder);
    write(temp.filePath(QStringLiteral("tools/chown")), recorder);
  }

  QString prefix() const { return temp.filePath(QStringLiteral("prefix")); }
  QString log() const { return temp.filePath(QStringLiteral("calls.log")); }
  // The tools folder comes first so that its chown is found before the system's. The system
  // folders are still needed, as the recorder itself calls basename.
  QString path() const {
    return temp.filePath(QStringLiteral("tools")) + QStringLiteral(":/usr/bin:/bin");
  }
  // No log file means that neither tool has been called yet, which gives an empty list.
  QStringList calls() const {
    QFile file(log());
    if (!file.open(QIODevice::ReadOnly)) {
      return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  QString file(const char* name) const { return temp.filePath(QString::fromUtf8(name)); }

private:
  // GoogleTest's ASSERT macros return from the function they are in and cannot be used in a
  // constructor, so the writing is done in this void helper. A failure here ends only the helper,
  // not the constructor.
  static void write(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    // The scripts are started by path or through PATH, so they need the execute permission.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QTemporaryDir temp;
};

TEST(HomebrewPermissionRepairTest, HostileValuesReachTheCommandsAsTheIntendedWordsOnly) {
  RecordedTools tools;
  // Tries a single quote, both forms of command substitution and a semicolon. Each would create a
  // file with its own name, so a failure tells which of them got through.
  const QString user = QStringLiteral("o'brien $(touch owned) `touch owned2`; touch owned3");
  // Would end a double-quoted word, start a second command and turn the rest of the line into a
  // comment.
  const QString formula = QStringLiteral("redis\"; touch owned4 #");
  const RepairSetup hostile{tools.prefix(), "nginx", {formula}, user};
  const QString line = HomebrewPermissionRepair::commandLine(hostile);

  QProcess shell;
  // The touch commands use relative names, so they would leave their files in this folder, where
  // the loop at the end looks for them.
  shell.setWorkingDirectory(tools.file("."));
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("PATH"), tools.path());
  shell.setProcessEnvironment(environment);
  shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
  ASSERT_TRUE(shell.waitForFinished());
  // The recorders end with 0, so the whole && chain runs. A non-zero status would mean that the
  // shell stumbled over the line.
  EXPECT_EQ(shell.exitCode(), 0);

  const QString owner = user + QStringLiteral(":admin");
  const QString cellar = tools.prefix() + QStringLiteral("/Cellar/");
  EXPECT_EQ(tools.calls(), (QStringList{
                               "brew|services|stop|nginx",
                               "brew|services|stop|dnsmasq",
                               "brew|services|stop|" + formula,
                               "chown|-R|" + owner + "|" + cellar + "nginx",
                               "chown|-R|" + owner + "|" + cellar + "dnsmasq",
                               "chown|-R|" + owner + "|" + cellar + formula,
                           }));
  for (const char* planted : {"owned", "owned2", "owned3", "owned4"}) {
    EXPECT_FALSE(QFile::exists(tools.file(planted))) << planted;
  }
}

TEST(HomebrewPermissionRepairTest, TheRepairRunsTheCommandLineThroughThePromptAndReportsItsKind) {
  const RepairSetup setup{"/opt/homebrew", "nginx", {"php"}, "dev"};
  // No value stands for a repair that worked and must not throw. Each of the three kinds must come
  // out of the action unchanged, as the kind of the error thrown.
  for (const std::optional<Kind> outcome :
       {std::optional<Kind>(), std::optional<Kind>(Kind::applescriptNilError),
        std::optional<Kind>(Kind::elevationRefused),
        std::optional<Kind>(Kind::elevationToolMissing)}) {
    const auto prompt = std::make_shared<RecordingAdministratorPrompt>(outcome);
    const ActiveAdministratorPrompt::Override guard(prompt);
    if (outcome) {
      try {
        Actions::fixHomebrewPermissions(setup);
        ADD_FAILURE() << "no error thrown";
      } catch (const HomebrewPermissionError& error) {
        EXPECT_EQ(error.kind, *outcome);
      }
    } else {
      EXPECT_NO_THROW(Actions::fixHomebrewPermissions(setup));
    }
    // One line per attempt, also after a failure: the action does not ask the prompt a second
    // time.
    EXPECT_EQ(prompt->commandLines, QStringList{HomebrewPermissionRepair::commandLine(setup)});
  }
}

TEST(HomebrewPermissionRepairTest, WithoutALoginNameNothingRuns) {
  const auto prompt = std::make_shared<RecordingAdministratorPrompt>();
  const ActiveAdministratorPrompt::Override guard(prompt);
  try {
    // Without a setup there is no owner to hand the folders to, so the action has to throw before
    // it reaches the prompt.
    Actions::fixHomebrewPermissions(std::nullopt);
    ADD_FAILURE() << "no error thrown";
  } catch (const HomebrewPermissionError& error) {
    EXPECT_EQ(error.kind, Kind::applescriptNilError);
    EXPECT_EQ(error.alertTitleKey(),
              QStringLiteral("alert.errors.homebrew_permissions.applescript_returned_nil.title"));
    EXPECT_EQ(
        error.alertDescriptionKey(),
        QStringLiteral("alert.errors.homebrew_permissions.applescript_returned_nil.description"));
  }
  EXPECT_TRUE(prompt->commandLines.isEmpty());
}

// A pkexec that writes down its arguments (NUL-separated) and ends with the status in the file
// "status", or runs them when that file says "run".
class FakePkexec {
public:
  FakePkexec() {
    QFile file(path());
    // A constructor cannot hold an ASSERT, hence EXPECT: if the file cannot be opened, the failure
    // is noted and the constructor carries on.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The %s is meant for the shell's printf and is left alone by arg(), which replaces only the
    // numbered markers. Passing both paths in one call fills them in a single pass, so a "%2"
    // inside the first path would not be replaced. In run mode exec hands over the process, so the
    // command's own exit status is what the prompt sees.
    file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\nstatus=$(cat '%2')\n"
                              "if [ \"$status\" = run ]; then exec \"$@\"; fi\nexit \"$status\"\n")
                   .arg(temp.filePath(QStringLiteral("arguments")),
                        temp.filePath(QStringLiteral("status")))
                   .toUtf8());
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Call this before the prompt runs, because the script reads the file each time it starts.
  // Opening for writing empties the file, so a new answer replaces the previous one.
  void answer(const QByteArray& status) {
    QFile file(temp.filePath(QStringLiteral("status")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(status);
  }
  QString path() const { return temp.filePath(QStringLiteral("pkexec")); }
  QStringList arguments() const {
    QFile file(temp.filePath(QStringLiteral("arguments")));
    if (!file.open(QIODevice::ReadOnly)) {
      return {};
    }
    // Each argument is followed by a NUL, so splitting leaves an empty last entry that has to go:
    // "a", NUL, "b", NUL gives "a", "b" and "". With NUL as separator, arguments may contain
    // blanks and line breaks.
    QStringList list = QString::fromUtf8(file.readAll()).split(QChar(0));
    list.removeLast();
    return list;
  }

private:
  QTemporaryDir temp;
};

TEST(PkexecAdministratorPromptTest, RunsTheLineAsOneArgumentOfShAndReadsPkexecsAnswers) {
  FakePkexec pkexec;
  PkexecAdministratorPrompt prompt(pkexec.path());
  const QString line =
      QStringLiteral("'chown' '-R' 'it'\\''s me:admin' '/opt/homebrew/Cellar/php'");
  // Here the script exits with the given status without running the line, so these are pkexec's
  // own answers.
  const struct {
    const char* status;
    std::optional<Kind> outcome;
  } cases[] = {
      {"0", std::nullopt},
      {"126", Kind::elevationRefused},   // the dialogue was dismissed
      {"127", Kind::elevationRefused},   // not authorised
      {"1", Kind::applescriptNilError},  // pkexec failed before it ran anything
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    pkexec.answer(c.status);
    EXPECT_EQ(prompt.run(line), c.outcome);
    // Only the first and last arguments are fixed. What stands between them is left open, but the
    // line has to arrive as one piece at the end.
    const QStringList arguments = pkexec.arguments();
    ASSERT_FALSE(arguments.isEmpty());
    EXPECT_EQ(arguments.first(), QStringLiteral("/bin/sh"));
    EXPECT_EQ(arguments.last(), line);
  }
}

// Once the rights were granted, a failing command is told apart from a refusal, also when the
// command's status is one of those pkexec refuses with.
TEST(PkexecAdministratorPromptTest, AGrantedScriptThatFailsIsNoRefusal) {
  FakePkexec pkexec;
  pkexec.answer("run");
  PkexecAdministratorPrompt prompt(pkexec.path());
  // The line really runs here. A status of 126 now means a failed command, while the same number
  // counted as a refusal in the test above, so the prompt cannot go by the exit status alone.
  const struct {
    const char* line;
    std::optional<Kind> outcome;
  } cases[] = {
      {"true", std::nullopt},
      {"echo 'chown: invalid group' >&2; exit 1", Kind::commandFailed},
      {"exit 126", Kind::commandFailed},
      {"/nonexistent/chown", Kind::commandFailed},  // the shell's 127
      {"kill -KILL $$", Kind::commandFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CapturedLog log(Log::Verbosity::error);
    const std::optional<Kind> outcome = prompt.run(QString::fromLatin1(c.line));
    const QString said = log.qText();
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_FALSE(said.contains(QStringLiteral("did not grant"))) << said.toStdString();
  }
}

TEST(PkexecAdministratorPromptTest, TheWholeRoadKeepsEveryWordIntact) {
  RecordedTools tools;
  FakePkexec pkexec;
  pkexec.answer("run");
  const QString user = QStringLiteral("eve $(touch owned)'\"");
  const RepairSetup setup{tools.prefix(), "nginx", {}, user};
  // The prompt is given no environment of its own, so the fake chown is put in front through the
  // PATH of the test process. The old value is restored right after the run, before any ASSERT can
  // leave the test early.
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", tools.path().toUtf8());
  const std::optional<Kind> outcome =
      PkexecAdministratorPrompt(pkexec.path()).run(HomebrewPermissionRepair::commandLine(setup));
  qputenv("PATH", path);
  EXPECT_EQ(outcome, std::nullopt);
  // Two formulae, nginx and dnsmasq, give two stops and then two chown calls, so index 2 is the
  // first chown. The ASSERT also protects the indexing below.
  ASSERT_EQ(tools.calls().size(), 4);
  EXPECT_EQ(tools.calls()[2],
            "chown|-R|" + user + ":admin|" + tools.prefix() + QStringLiteral("/Cellar/nginx"));
  EXPECT_FALSE(QFile::exists(QStringLiteral("owned")));
}

TEST(PkexecAdministratorPromptTest, AMissingPkexecIsReportedAsSuch) {
  // An empty path and a path where no program exists must give the same kind, distinct from a
  // refusal or a failed command.
  EXPECT_EQ(PkexecAdministratorPrompt(QString()).run(QStringLiteral("true")),
            Kind::elevationToolMissing);
  EXPECT_EQ(
      PkexecAdministratorPrompt(QStringLiteral("/nonexistent/pkexec")).run(QStringLiteral("true")),
      Kind::elevationToolMissing);
}

}  // namespace
