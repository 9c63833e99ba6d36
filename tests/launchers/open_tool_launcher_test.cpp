/*
 * Checks how application names and paths reach the open tool, and how its answer is turned into
 * installed or not. Two shells stand in for each other: an in-memory one with canned answers,
 * where the presence of error text decides, and a real one that runs a script written to a
 * temporary folder, where the exit status decides. The override objects put a shell or launcher in
 * place for the code under test, so they have to be created before the launcher or Application is
 * asked. Preset detection is run both ways, and the order of its questions is compared as well as
 * its result.
 */
#include "launchers/open_tool_launcher.h"

#include "base/doubles/testable_shell.h"
#include "base/platform_dialect.h"
#include "base/process/active_shell.h"
#include "base/process/real_shell.h"
#include "launchers/active_application_launcher.h"
#include "launchers/application.h"
#include "launchers/platform_application_launcher.h"
#include "support/process_watch.h"
#include "support/recorded_events.h"
#include "valet/valet_test_files.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;

// The in-memory shell that also keeps the command lines it was given.
class RecordingShell : public TestableShell {
public:
  using TestableShell::TestableShell;

  AttachedOutput attach(const QString& command, const OutputHandler& handler,
                        double timeout) override {
    // The line is recorded before the base class handles it, so the list also holds commands for
    // which no answer was set.
    record(command);
    return TestableShell::attach(command, handler, timeout);
  }
  void runQuietly(const QString& command) override {
    record(command);
    TestableShell::runQuietly(command);
  }
  QStringList commands() const { return lines.all(); }

private:
  void record(const QString& command) { lines.add(command); }
  RecordedEvents lines;
};

// An empty string adds no item at all, so answer({}, {}) is a batch without output. That differs
// from setting no expectation, which the cases below treat as not installed.
BatchFakeShellOutput answer(const QString& out, const QString& err) {
  BatchFakeShellOutput batch;
  if (!out.isEmpty()) {
    batch.items.append({0, out, ShellStream::stdOut});
  }
  if (!err.isEmpty()) {
    batch.items.append({0, err, ShellStream::stdErr});
  }
  return batch;
}

TEST(OpenToolLauncherTest, NamesAndPathsAreOneQuotedWordEach) {
  const OpenToolLauncher launcher;
  EXPECT_EQ(launcher.findCommand("Visual Studio Code"),
            QStringLiteral("/usr/bin/open -Ra 'Visual Studio Code'"));
  // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped quote
  // is added and the word is opened again: it's becomes 'it'\''s'. The $(here), the semicolon and
  // the backticks need nothing more, because the shell takes them literally between single quotes.
  EXPECT_EQ(
      launcher.openCommand("Visual Studio Code", "/Users/me/it's $(here); `x`"),
      QStringLiteral("/usr/bin/open -a 'Visual Studio Code' '/Users/me/it'\\''s $(here); `x`'"));
}

// Under the in-memory shell, which never runs a process, the error text decides.
TEST(OpenToolLauncherTest, UnderTheInMemoryShellAnEmptyErrorTextMeansInstalled) {
  struct Case {
    const char* name;
    // Without a value no expectation is set for the command, which is not the same as a set but
    // empty answer.
    std::optional<BatchFakeShellOutput> canned;
    bool installed;
  };
  const std::vector<Case> cases = {
      {"nothing at all", answer({}, {}), true},
      {"output only", answer("Unable to find application named 'iTerm'", {}), true},
      {"error text", answer({}, "Unable to find application named 'iTerm'"), false},
      {"both", answer("/Applications/iTerm.app", "warning"), false},
      {"no canned answer", std::nullopt, false},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    // A new shell for each case keeps the command list down to the one line that case should
    // cause.
    auto shell = std::make_shared<RecordingShell>();
    if (entry.canned) {
      shell->setExpectation("/usr/bin/open -Ra 'iTerm'", *entry.canned);
    }
    const ActiveShell::Override active(shell);
    // The platform's own launcher: the open tool's commands also here, while the double stands in.
    const ActiveApplicationLauncher::Override launcher(
        std::make_shared<PlatformApplicationLauncher>());
    EXPECT_EQ(Application("iTerm", Application::AppType::terminal).isInstalled(), entry.installed);
    EXPECT_EQ(shell->commands(), QStringList({"/usr/bin/open -Ra 'iTerm'"}));
  }
}

TEST(OpenToolLauncherTest, UnderTheInMemoryShellOnlyTheCannedNameIsDetected) {
  auto shell = std::make_shared<RecordingShell>();
  // Only iTerm gets an answer, an empty one, which counts as installed. The other four presets
  // have none and so drop out of the result.
  shell->setExpectation("/usr/bin/open -Ra 'iTerm'", answer("", ""));
  const ActiveShell::Override active(shell);
  const ActiveApplicationLauncher::Override launcher(
      std::make_shared<PlatformApplicationLauncher>());

  EXPECT_EQ(Application::detectPresetApplications(),
            std::vector<Application>{Application("iTerm", Application::AppType::terminal)});
  EXPECT_EQ(shell->commands(),
            QStringList({"/usr/bin/open -Ra 'PhpStorm'", "/usr/bin/open -Ra 'Visual Studio Code'",
                         "/usr/bin/open -Ra 'Sublime Text'", "/usr/bin/open -Ra 'Sublime Merge'",
                         "/usr/bin/open -Ra 'iTerm'"}));
}

// The real shell running a stand-in for the open tool that records its arguments and its calls.
class OpenToolThroughRealShellTest : public testing::Test {
protected:
  void SetUp() override {
    const QString script = argumentRecorderScript(
        path("arguments"), QStringLiteral("printf '%s\\n' \"$2\" >> '") + path("calls") +
                               QStringLiteral("'\ncase \"$2\" in\n"
                                              "  PhpStorm|Hangs) echo $$ > '") +
                               path("pid") +
                               QStringLiteral("'; exec sleep 30 ;;\n"
                                              "  iTerm|'Visual Studio Code') exit 0 ;;\n"
                                              "  *) echo 'Unable to find it' >&2; exit 1 ;;\n"
                                              "esac"));
    writeTestFile(path("open"), script, true);
  }

  QString path(const QString& name) const { return folder.filePath(name); }
  // The script creates the file at its first call, so a file that cannot be opened reads as no
  // calls.
  QStringList calls() const {
    QFile file(path("calls"));
    if (!file.open(QIODevice::ReadOnly)) {
      return {};
    }
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  pid_t hungPid() const {
    QFile file(path("pid"));
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
  }

  // Members are initialised in the order they are declared, and the launcher's initialiser calls
  // path(), which needs this folder. Keep it first.
  QTemporaryDir folder;
  const ActiveShell::Override shell{std::make_shared<RealShell>(PlatformDialect::commandShell(),
                                                                QStringLiteral("/usr/bin:/bin"))};
  // Only the path is fixed here. The script itself is written by SetUp, which runs after
  // construction and before the test body.
  OpenToolLauncher launcher{path("open")};
};

TEST_F(OpenToolThroughRealShellTest, TheExitStatusDecidesAndANameWithBlanksIsOneArgument) {
  EXPECT_TRUE(launcher.isInstalled("Visual Studio Code", 2000ms));
  EXPECT_EQ(recordedArguments(path("arguments")), QStringList({"-Ra", "Visual Studio Code"}));
  EXPECT_FALSE(launcher.isInstalled("Sublime Text", 2000ms));
  // If the shell read this name as code, its "exit 0" could pass for a success. Passed as one
  // argument it matches no branch but the last, which exits with 1.
  EXPECT_FALSE(launcher.isInstalled("it's; exit 0", 2000ms));
  EXPECT_EQ(recordedArguments(path("arguments")), QStringList({"-Ra", "it's; exit 0"}));
}

TEST_F(OpenToolThroughRealShellTest, ACheckThatHangsIsCutOffAndItsProcessEnded) {
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(launcher.isInstalled("Hangs", 300ms));
  EXPECT_LT(clock.elapsed(), 20000);  // far below the 30 seconds the check would take
  ASSERT_NE(hungPid(), 0);
  // The launcher returning in time is not enough: the sleep would live on for up to 30 seconds if
  // only the waiting had stopped.
  EXPECT_FALSE(ProcessWatch::runs(hungPid()));
}

TEST_F(OpenToolThroughRealShellTest, AHangingPresetCostsItsTimeOutAndTheOthersAreStillChecked) {
  const ActiveApplicationLauncher::Override active(std::make_shared<OpenToolLauncher>(launcher));
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(Application::detectPresetApplications(),
            (std::vector<Application>{{"Visual Studio Code", Application::AppType::editor},
                                      {"iTerm", Application::AppType::terminal}}));
  EXPECT_LT(clock.elapsed(), 20000);
  // PhpStorm is asked first and hangs, so the four names after it show that detection went on.
  EXPECT_EQ(calls(), QStringList({"PhpStorm", "Visual Studio Code", "Sublime Text", "Sublime Merge",
                                  "iTerm"}));
  EXPECT_FALSE(ProcessWatch::runs(hungPid()));
}

TEST_F(OpenToolThroughRealShellTest, OpeningHandsNameAndPathOverAsOneArgumentEach) {
  const QString site = QStringLiteral("/Users/me/Sites/it's \"my\" $(touch pwned); shop");
  launcher.open("Visual Studio Code", site);
  EXPECT_EQ(recordedArguments(path("arguments")), QStringList({"-a", "Visual Studio Code", site}));
  // The path is relative: it looks in the working directory of the test process.
  EXPECT_FALSE(QFile::exists("pwned"));
}

}  // namespace
