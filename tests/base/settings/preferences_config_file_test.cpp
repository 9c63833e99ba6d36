/*
 * Loads the custom configuration file from a temporary home folder and checks the log, the shell
 * commands, the files on disk and the resulting preferences. The loader makes the folder, copies
 * an old file if there is no new one, then parses and reports what it found. Each test puts its
 * files in place first and then calls load, which swaps in the shell and file system for that one
 * call. With a recording shell the commands take effect on disk, while the testable shell leaves
 * the disk as it was, which is how a failed copy is produced. A file that does not decode has to
 * leave the preferences and the shell's exports empty.
 */
#include "base/doubles/testable_shell.h"
#include "base/files/active_file_system.h"
#include "base/files/real_file_system.h"
#include "base/log.h"
#include "base/platform_dialect.h"
#include "base/process/active_shell.h"
#include "base/process/real_shell.h"
#include "base/settings/in_memory_user_defaults.h"
#include "base/settings/preferences.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "support/homed_real_file_system.h"
#include "support/recording_shell.h"

#include <QProcess>
#include <QTemporaryDir>

#include <mutex>

#include <sys/stat.h>

namespace {

class PreferencesConfigFileTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    // A blank and a quote in the home folder show that every path is one quoted shell word.
    home = root.filePath(QStringLiteral("home with 'quote'"));
    ASSERT_TRUE(QDir().mkpath(home));
  }

  QString configFolder() const { return home + QStringLiteral("/.config/corvane"); }
  QString configFile() const { return configFolder() + QStringLiteral("/config.json"); }
  QString outdatedFile() const { return home + QStringLiteral("/.corvane.conf.json"); }

  // Makes the parent folder first, and opening for writing replaces earlier content, so loops can
  // call it again for the same path.
  static void write(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // Gives empty bytes for a file that cannot be opened, so a missing file and an empty one look
  // the same to the caller.
  static QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Runs the loader with `shell` in place and returns what it logged.
  QString load(const std::shared_ptr<ShellProtocol>& shell) {
    // Both guards last until load returns, so the loader works with the given shell and inside the
    // temporary home folder. The shell object outlives the call, and tests can inspect it
    // afterwards.
    const ActiveShell::Override shellGuard(shell);
    const ActiveFileSystem::Override filesGuard(std::make_shared<HomedRealFileSystem>(home));
    const Log::Verbosity before = Log::shared().verbosity();
    // The loader reports its progress at info level, so at a higher threshold those lines would be
    // missing from the result. The former level is put back for other tests.
    Log::shared().setVerbosity(Log::Verbosity::info);
    testing::internal::CaptureStdout();
    preferences.loadCustomPreferences();
    const QString printed = QString::fromStdString(testing::internal::GetCapturedStdout());
    Log::shared().setVerbosity(before);
    return printed;
  }

  // Leaves its opening quote unclosed on purpose: the caller appends the rest of the path and the
  // closing quote. Each quote in the folder name is written as '\'', which ends the quoted part,
  // adds an escaped quote and opens a new part. For a root of /tmp/x the text is '/tmp/x/home with
  // '\''quote'\''.
  QString quotedHome() const {
    return QStringLiteral("'") + root.path() + QStringLiteral("/home with '\\''quote'\\''");
  }

  QTemporaryDir root;
  QString home;
  // With the launch mark already stored, the object starts as on a later launch, without the steps
  // of a first one.
  Preferences preferences{std::make_shared<InMemoryUserDefaults>(
      QVariantMap{{QStringLiteral("launched_before"), true}})};
};

// The log has to match these lines exactly, line break included, so the tests join them in the
// order in which the loader prints them.
const QString found = QStringLiteral(
    "A custom ~/.config/corvane/config.json file was found. Attempting to parse...\n");
const QString parsed =
    QStringLiteral("The ~/.config/corvane/config.json file was successfully parsed.\n");
const QString malformed = QStringLiteral(
    "[W] The ~/.config/corvane/config.json file seems to be missing or malformed.\n");

TEST_F(PreferencesConfigFileTest, BothFilesReadTheNewOneAndCopyNothing) {
  write(outdatedFile(), R"({"scan_apps": ["Old"]})");
  write(configFile(), R"({"scan_apps": ["New"]})");
  auto shell = std::make_shared<RecordingShell>(QString(), true);

  EXPECT_EQ(load(shell), found + parsed);
  // The folder is made even though it exists already, and no cp follows because the new file is
  // there.
  EXPECT_EQ(shell->commands(), QStringList{QStringLiteral("mkdir -p ") + quotedHome() +
                                           QStringLiteral("/.config/corvane'")});
  EXPECT_EQ(preferences.customPreferences()->scanApps, QStringList{QStringLiteral("New")});
}

TEST_F(PreferencesConfigFileTest, OnlyTheOldFileIsCopiedAndParsedInTheSameRun) {
  const QByteArray old = R"({"services": ["mailpit", "redis"]})";
  write(outdatedFile(), old);
  // This shell carries the commands out as well as recording them; the copied bytes read back
  // below depend on that.
  auto shell = std::make_shared<RecordingShell>(QString(), true);

  EXPECT_EQ(load(shell),
            QStringLiteral("An outdated configuration file was found. Moving it...\n"
                           "The configuration file was copied successfully!\n") +
                found + parsed +
                QStringLiteral("There are custom services: [\"mailpit\", \"redis\"]\n"));
  // The order matters: cp cannot write config.json before mkdir has made its folder.
  EXPECT_EQ(
      shell->commands(),
      (QStringList{QStringLiteral("mkdir -p ") + quotedHome() + QStringLiteral("/.config/corvane'"),
                   QStringLiteral("cp ") + quotedHome() + QStringLiteral("/.corvane.conf.json' ") +
                       quotedHome() + QStringLiteral("/.config/corvane/config.json'")}));
  EXPECT_EQ(read(configFile()), old);
  EXPECT_EQ(read(outdatedFile()), old);  // the old file stays where it was
  EXPECT_EQ(preferences.customPreferences()->services,
            (QStringList{QStringLiteral("mailpit"), QStringLiteral("redis")}));
}

TEST_F(PreferencesConfigFileTest, ACopyThatDidNotHappenIsAWarningNotASuccess) {
  write(outdatedFile(), R"({"scan_apps": ["Old"]})");
  // This shell copies nothing, so config.json is still missing after the cp command. The loader
  // has to go by the file and not by the command, and then carries on as if there were no
  // configuration.
  auto shell = std::make_shared<TestableShell>();

  EXPECT_EQ(load(shell),
            QStringLiteral("An outdated configuration file was found. Moving it...\n"
                           "[W] The outdated configuration file could not be copied to "
                           "~/.config/corvane/config.json.\n"
                           "There was no /.config/corvane/config.json file to be loaded.\n"));
  EXPECT_EQ(*preferences.customPreferences(), CustomPrefs::empty());
}

TEST_F(PreferencesConfigFileTest, NoFileLeavesEverythingEmptyWithoutAWarning) {
  auto shell = std::make_shared<RecordingShell>(QString(), true);
  EXPECT_EQ(load(shell),
            QStringLiteral("There was no /.config/corvane/config.json file to be loaded.\n"));
  // The folder is made even when there is nothing to load.
  EXPECT_TRUE(QFileInfo(configFolder()).isDir());
  EXPECT_EQ(*preferences.customPreferences(), CustomPrefs::empty());
}

TEST_F(PreferencesConfigFileTest, LogsWhatTheFileHolds) {
  // A further line is logged only for a member that holds something. Empty lists and an empty
  // export object therefore log the same as an empty object, while the last case logs one line
  // each for presets, services and exports.
  const struct {
    const char* name;
    QByteArray file;
    QString furtherLines;
  } cases[] = {
      {"an empty object", "{}", {}},
      {"no presets", R"({"presets": [], "services": [], "export": {}})", {}},
      {"everything",
       R"({"presets": [{"name": "A", "extensions": {}, "configuration": {}},
                       {"name": "B", "php": "8.1", "extensions": {}, "configuration": {}}],
           "services": ["mailpit"], "export": {"A": "1"}})",
       QStringLiteral("There are 2 custom presets.\n"
                      "There are custom services: [\"mailpit\"]\n"
                      "Configuring the additional exports...\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(configFile(), c.file);
    EXPECT_EQ(load(std::make_shared<TestableShell>()), found + parsed + c.furtherLines);
  }
  // All cases load into the same object, so this is the content of the last file, with presets A
  // and B.
  EXPECT_EQ(preferences.customPreferences()->presets->size(), 2);
}

TEST_F(PreferencesConfigFileTest, BadInputIsOneWarningAndNothingOfTheFileIsUsed) {
  // The last case is the strictest: apps, services and exports are well formed, yet the text "on"
  // in place of a boolean discards them all.
  const struct {
    const char* name;
    QByteArray file;
  } cases[] = {
      {"not JSON", "scan_apps: [Zed]"},
      {"not UTF-8", "{\"scan_apps\": [\"Caf\xe9\"]}"},
      {"truncated", R"({"scan_apps": ["Zed"], "services": ["mail)"},
      {"empty", ""},
      {"a member of the wrong type", R"({"scan_apps": "Zed"})"},
      {"one malformed preset among good members",
       R"({"scan_apps": ["Zed"], "services": ["mailpit"], "export": {"A": "1"},
           "presets": [{"name": "P", "extensions": {"xdebug": "on"}, "configuration": {}}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(configFile(), c.file);
    // Taken after the test's own write, so a later time could only come from the loader touching
    // the file.
    const QDateTime modified = QFileInfo(configFile()).lastModified();

    EXPECT_EQ(load(std::make_shared<RecordingShell>(QString(), true)), found + malformed);
    EXPECT_EQ(*preferences.customPreferences(), CustomPrefs::empty());
    EXPECT_EQ(read(configFile()), c.file);
    EXPECT_EQ(QFileInfo(configFile()).lastModified(), modified);
  }
}

TEST_F(PreferencesConfigFileTest, ServicesThatBrewWouldReadAsOptionsAreLeftOutWithAWarning) {
  write(configFile(), R"({"services": ["mailpit", "--all", "-q", "redis"]})");
  const QString log = load(std::make_shared<RecordingShell>(QString(), true));
  // Names that begin with a dash are dropped one by one and the others keep their order. Unlike a
  // malformed file, this does not discard the rest.
  EXPECT_EQ(preferences.customPreferences()->services,
            (QStringList{QStringLiteral("mailpit"), QStringLiteral("redis")}));
  EXPECT_TRUE(log.contains(
      QStringLiteral("[W] The service \"--all\" in ~/.config/corvane/config.json was left out")));
  EXPECT_TRUE(log.contains(QStringLiteral("[W] The service \"-q\"")));
  EXPECT_TRUE(log.contains(QStringLiteral("There are custom services: [\"mailpit\", \"redis\"]")));
}

TEST_F(PreferencesConfigFileTest, AFileThatIsNoRegularFileIsMalformedAndNeverBlocks) {
  ASSERT_TRUE(QDir().mkpath(configFolder()));
  // The device can be read without end, so a loader that read up to the end of the file would not
  // return.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), configFile()));
  EXPECT_EQ(load(std::make_shared<RecordingShell>(QString(), true)), found + malformed);
  // mkfifo fails if the name is taken, so the link has to go first.
  ASSERT_TRUE(QFile::remove(configFile()));
  // Opening a FIFO for reading normally waits for a writer, and here there is none. The loader has
  // to find out what kind of file it is before it opens it in that way.
  ASSERT_EQ(::mkfifo(QFile::encodeName(configFile()).constData(), 0600), 0);
  EXPECT_EQ(load(std::make_shared<RecordingShell>(QString(), true)), found + malformed);
  EXPECT_EQ(*preferences.customPreferences(), CustomPrefs::empty());
}

TEST_F(PreferencesConfigFileTest, ExportsReachARealShellAsAProfileWouldRunThem) {
  write(configFile(), R"({"export": {"GREETING": "hello world", "WHERE": "$HOME/projects"}})");
  auto shell = std::make_shared<RealShell>(PlatformDialect::commandShell(), QString());

  // The returned log is not needed. What counts is that loading hands the exports to this shell,
  // which keeps them after load has taken it out of place again.
  load(shell);

  EXPECT_EQ(shell->exports(),
            QStringLiteral("export GREETING=hello world&&export WHERE=$HOME/projects"));
  // Unquoted, the blank ends the value ("world" only becomes another exported name), and $HOME
  // is expanded by the shell.
  const ShellOutput output =
      shell->capture(QStringLiteral("printf '%s|' \"$GREETING\" \"$WHERE\""));
  // printf repeats %s| for both values, so each ends in a bar and the lost word would show up at
  // once.
  EXPECT_EQ(output.out,
            QStringLiteral("hello|") + qEnvironmentVariable("HOME") + QStringLiteral("/projects|"));
  EXPECT_EQ(output.err, QString());
}

TEST_F(PreferencesConfigFileTest, ARealShellKeepsNoExportsFromAFileThatDoesNotDecode) {
  // The export member is valid and only services is wrong. The exports may therefore reach the
  // shell only once the whole file has been decoded.
  write(configFile(), R"({"export": {"A": "1"}, "services": "nginx"})");
  auto shell = std::make_shared<RealShell>(PlatformDialect::commandShell(), QString());
  EXPECT_EQ(load(shell), found + malformed);
  EXPECT_EQ(shell->exports(), QString());
}

}  // namespace
