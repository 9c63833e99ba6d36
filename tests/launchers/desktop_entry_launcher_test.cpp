/*
 * Builds a small tree of desktop entries and commands in a temporary folder and checks which
 * program the launcher finds for a name and how it starts it. The XDG variables point into that
 * tree, so applications installed on the machine play no part. A search goes through the entries,
 * by name or id, and falls back to a command in the given folders. The last test starts real
 * scripts and reads back the arguments they received.
 */
#include "launchers/desktop_entry_launcher.h"

#include "base/platform_dialect.h"
#include "base/process/active_shell.h"
#include "base/process/real_shell.h"

#include "launchers/active_application_launcher.h"
#include "launchers/application.h"
#include "launchers/platform_application_launcher.h"
#include "support/pump_events.h"
#include "support/scoped_environment_variable.h"
#include "valet/valet_test_files.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;

// `extra` lands in the same group after Exec, so each line passed in it needs its own line break.
QString entryText(const QString& name, const QString& exec, const QString& extra = {}) {
  return QStringLiteral("[Desktop Entry]\nType=Application\nName=") + name +
         QStringLiteral("\nExec=") + exec + QStringLiteral("\n") + extra;
}

// A temporary XDG tree: a data home, two data folders and a folder of commands.
class DesktopEntryLauncherTest : public testing::Test {
protected:
  QString path(const QString& relative) const { return root.filePath(relative); }
  void entry(const QString& relative, const QString& text) { writeTestFile(path(relative), text); }
  void command(const QString& name) {
    writeTestFile(path("bin/") + name, QStringLiteral("#!/bin/sh\n"), true);
  }
  std::optional<ProgramLaunch> find(const QString& name) const {
    return launcher.find(name, QDeadlineTimer(5s));
  }

  // Must stay the first member: path() reads it, and the initialisers below call path(). Being
  // destroyed last, it also keeps the tree until the variables are restored.
  QTemporaryDir root;
  ScopedEnvironmentVariable dataHome{"XDG_DATA_HOME", path("home").toUtf8()};
  ScopedEnvironmentVariable dataDirs{"XDG_DATA_DIRS",
                                     (path("local") + ":" + path("system")).toUtf8()};
  DesktopEntryLauncher launcher{{path("bin")}};
};

TEST_F(DesktopEntryLauncherTest, TheApplicationFoldersFollowTheXdgVariablesAndTheirDefaults) {
  EXPECT_EQ(DesktopEntryLauncher::applicationFolders(),
            QStringList({path("home/applications"), path("local/applications"),
                         path("system/applications")}));

  // Given no value, the variable is unset until the end of the scope. These stack on the fixture's
  // overrides and are undone in reverse order.
  const ScopedEnvironmentVariable unsetHome("XDG_DATA_HOME");
  const ScopedEnvironmentVariable unsetDirs("XDG_DATA_DIRS");
  EXPECT_EQ(DesktopEntryLauncher::applicationFolders(),
            QStringList({QDir::homePath() + "/.local/share/applications",
                         "/usr/local/share/applications", "/usr/share/applications"}));

  // Relative folders mean nothing and are skipped; none left is the default again.
  const ScopedEnvironmentVariable relativeHome("XDG_DATA_HOME", "relative/share");
  // Splits into three parts: "relative" is skipped, "/opt/share/" loses its trailing slash before
  // "/applications" is added, and the empty part after the last colon is skipped. One folder is
  // left, so the default does not come back for this variable.
  const ScopedEnvironmentVariable relativeDirs("XDG_DATA_DIRS", "relative:/opt/share/:");
  EXPECT_EQ(
      DesktopEntryLauncher::applicationFolders(),
      QStringList({QDir::homePath() + "/.local/share/applications", "/opt/share/applications"}));
}

TEST_F(DesktopEntryLauncherTest, FindsAnEntryByNameOrIdAndResolvesItsProgramOnThePath) {
  command("code");
  command("kitty");
  entry("system/applications/code.desktop",
        entryText("Visual Studio Code", "code --unity-launch %F"));
  // The subfolder becomes part of the id, joined with a hyphen: vendor/kitty.desktop is
  // "vendor-kitty". Its Name is "kitty terminal", so a search for plain "kitty" matches neither
  // and falls through to the command.
  entry("system/applications/vendor/kitty.desktop", entryText("kitty terminal", "kitty"));
  entry("local/applications/phpstorm.desktop",
        entryText("PhpStorm", path("bin/code") + " --wait %f"));

  // The last value is the position of the folder among the arguments, not counting the program.
  // Here %F follows one argument, so it is 1; kitty takes no arguments, so it is 0.
  EXPECT_EQ(find("Visual Studio Code"), (ProgramLaunch{path("bin/code"), {"--unity-launch"}, 1}));
  EXPECT_EQ(find("vendor-kitty"), (ProgramLaunch{path("bin/kitty"), {}, 0}));
  EXPECT_EQ(find("phpstorm"), (ProgramLaunch{path("bin/code"), {"--wait"}, 1}));
  // The command on the path, for a name without an entry.
  EXPECT_EQ(find("kitty"), (ProgramLaunch{path("bin/kitty"), {}, 0}));
  EXPECT_EQ(find("Sublime Text"), std::nullopt);
}

TEST_F(DesktopEntryLauncherTest, EntriesThatCannotOrMustNotBeUsedAreSkipped) {
  command("editor");
  command("smerge");
  // Hidden in the data home: deleted, and the system's file of the same id with it.
  entry("home/applications/sublime_text.desktop",
        entryText("Sublime Text", "editor", "Hidden=true\n"));
  // Usable by itself, but the data home comes first and its file has the same id, so this one is
  // never considered.
  entry("system/applications/sublime_text.desktop", entryText("Sublime Text", "editor %F"));
  // Not shown in menus: the command on the path is used instead.
  entry("system/applications/sublime_merge.desktop",
        entryText("Sublime Merge", "editor", "NoDisplay=true\n"));
  // A TryExec that is missing, then one that is there.
  entry("local/applications/a-phpstorm.desktop",
        entryText("PhpStorm", "editor --first", "TryExec=/nonexistent/phpstorm\n"));
  // The ids put a-phpstorm first, so finding "--second" shows that the failed TryExec moved the
  // search on instead of ending it.
  entry("local/applications/b-phpstorm.desktop",
        entryText("PhpStorm", "editor --second", "TryExec=editor\n"));
  // A program that is not there, a broken Exec line, and an entry that is no application.
  entry("system/applications/a-tool.desktop", entryText("Tool", "missing-program %F"));
  entry("system/applications/b-tool.desktop", entryText("Tool", "\"editor --broken"));
  entry("system/applications/c-tool.desktop",
        QStringLiteral("[Desktop Entry]\nType=Link\nName=Tool\nExec=editor\n"));

  EXPECT_EQ(find("Sublime Text"), std::nullopt);
  // No command is called "Sublime Merge": the launcher knows smerge as the command for that name.
  EXPECT_EQ(find("Sublime Merge"), (ProgramLaunch{path("bin/smerge"), {}, 0}));
  // The Exec line has no field code, so the folder goes after the last argument, at position 1.
  EXPECT_EQ(find("PhpStorm"), (ProgramLaunch{path("bin/editor"), {"--second"}, 1}));
  EXPECT_EQ(find("Tool"), std::nullopt);
}

// Outside macOS, and with the real shell in place, the platform's launcher reads the desktop
// entries and looks commands up on the login PATH.
TEST_F(DesktopEntryLauncherTest, ThePlatformLauncherUsesTheEntriesAndTheLoginPath) {
  if (PlatformDialect::isMacOS) {
    GTEST_SKIP() << "macOS finds programs with its open tool";
  }
  command("code");
  command("smerge");
  entry("system/applications/code.desktop", entryText("Visual Studio Code", "code %F"));
  // The text given to the shell supplies the login PATH, here the bin folder alone, so commands of
  // the machine cannot be found by accident.
  const ActiveShell::Override shell(
      std::make_shared<RealShell>(PlatformDialect::commandShell(), path("bin") + "\n"));
  PlatformApplicationLauncher platform;
  EXPECT_TRUE(platform.isInstalled("Visual Studio Code", 2000ms));
  // There is no entry for this one, so it is found through the smerge command on the PATH.
  EXPECT_TRUE(platform.isInstalled("Sublime Merge", 2000ms));
  EXPECT_FALSE(platform.isInstalled("Sublime Text", 2000ms));
}

TEST_F(DesktopEntryLauncherTest, ASearchPastItsDeadlineFindsNothing) {
  command("code");
  entry("system/applications/code.desktop", entryText("Visual Studio Code", "code %F"));
  EXPECT_TRUE(launcher.isInstalled("Visual Studio Code", 2000ms));
  // Same name and same files as the line above, so the expired time alone accounts for the
  // different result.
  EXPECT_FALSE(launcher.isInstalled("Visual Studio Code", 0ms));
}

TEST_F(DesktopEntryLauncherTest, TheFolderReachesTheProgramAsOneArgumentWithoutAShell) {
  // A shell would split these at the space or line break, trip over the quotes, or run the touch
  // commands.
  const QStringList folders = {
      QStringLiteral("/home/me/Sites/my shop"),
      QStringLiteral("/home/me/it's \"quoted\""),
      QStringLiteral("/home/me/$(touch pwned); `touch pwned` & echo"),
      QStringLiteral("/home/me/line one\nline two"),
  };
  writeTestFile(path("bin/recorder"), argumentRecorderScript(path("entry-arguments")), true);
  writeTestFile(path("bin/record-command"), argumentRecorderScript(path("command-arguments")),
                true);
  // %F stands between two options, so the test also shows that the folder takes that place and is
  // not just added at the end.
  entry("system/applications/recorder.desktop",
        entryText("Recorder", "recorder --new-window %F --wait"));
  // Application opens folders through the active launcher, so a copy of the fixture's launcher is
  // installed for it.
  const ActiveApplicationLauncher::Override active(
      std::make_shared<DesktopEntryLauncher>(launcher));

  for (const QString& folder : folders) {
    SCOPED_TRACE(folder.toStdString());
    // The wait below ends when both files exist, so files left from the previous folder would end
    // it too early.
    QFile::remove(path("entry-arguments"));
    QFile::remove(path("command-arguments"));
    Application("Recorder", Application::AppType::userSupplied).openDirectoryWithFile(folder);
    // "record-command" has no entry, so this covers the fallback to a command, where the folder is
    // the only argument.
    launcher.open("record-command", folder);

    ASSERT_TRUE(pumpEventsUntil([this] {
      return QFile::exists(path("entry-arguments")) && QFile::exists(path("command-arguments"));
    }));
    EXPECT_EQ(recordedArguments(path("entry-arguments")),
              QStringList({"--new-window", folder, "--wait"}));
    EXPECT_EQ(recordedArguments(path("command-arguments")), QStringList({folder}));
  }
  // Looks in the working directory and in the folder of the scripts, where a touch that had been
  // run could leave its file.
  EXPECT_FALSE(QFile::exists("pwned"));
  EXPECT_FALSE(QFile::exists(path("bin/pwned")));
}

}  // namespace
