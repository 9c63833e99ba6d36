/*
 * Checks what applying a preset does to real ini files in a temporary folder, from the revert
 * snapshot through the optional version switch and the edits to the restart and the messages to
 * the user. The fixture puts recording doubles in place and hands a fake PHP environment to a new
 * applier for each apply, whose log output comes back as text. Tests then compare the files, the
 * recorders and the rollback preset, which is static state and so is cleared around each test. The
 * last test skips the applier and loads snapshot files directly.
 */
#include "php/preset_applier.h"
#include "php/php_env.h"

#include "base/alerts/active_alert_presenter.h"
#include "base/files/active_file_system.h"
#include "base/log.h"
#include "base/notifications/active_notification_poster.h"
#include "base/process/active_shell.h"
#include "base/settings/preference_name.h"
#include "base/text/localization.h"
#include "php/ini_test_folder.h"
#include "php/php_configuration_file.h"
#include "php/preset_helper.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "support/homed_real_file_system.h"
#include "support/in_memory_shared_preferences.h"
#include "support/qt_printers.h"
#include "support/recording_alert_presenter.h"
#include "support/recording_main_menu.h"
#include "support/recording_notification_poster.h"
#include "support/recording_shell.h"
#include "support/scoped_environment_variable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace {

using testing::HasSubstr;
using testing::Not;

// Two installed versions whose ini files lie in a temporary folder; the switch only changes
// which version's files are current, as reading the linked installation anew would.
class FakePresetEnvironment : public PresetEnvironment {
public:
  std::optional<QString> currentVersion() const override {
    const std::lock_guard lock(mutex);
    return version;
  }
  IniFiles currentIniFiles() const override {
    const std::lock_guard lock(mutex);
    // Without a linked version the answer is an empty set of files. A version that was never given
    // files gets the same, since QHash::value falls back to a default-constructed value.
    return version ? files.value(*version) : IniFiles();
  }
  QStringList availablePhpVersions() const override { return available; }
  // The claim is made on the public php member, so a test can watch the flag through php.isBusy,
  // or take it beforehand to make this claim fail.
  PhpBusyClaim claimSwitch() override { return PhpBusyClaim(php); }
  void switchAndWait(const QString& target, PhpBusyClaim claim) override {
    EXPECT_TRUE(claim) << "a switch runs only with the busy flag held";
    // The hook runs before the version changes and before the lock is taken. It therefore sees the
    // state just ahead of the switch, and it may call currentVersion() or switched(): std::mutex
    // is not recursive, so doing that under the lock would hang.
    if (beforeSwitch) {
      beforeSwitch(target);
    }
    const std::lock_guard lock(mutex);
    switches << target;
    version = target;
  }
  void restartPhpFpmAndWait() override {
    // The hook runs before the count goes up, so what it captures is the state at the moment the
    // restart is asked for.
    if (atRestart) {
      atRestart();
    }
    ++restarts;
  }

  QStringList switched() const {
    const std::lock_guard lock(mutex);
    return switches;
  }

  // Guards version, files and switches inside the methods. Tests set version, files and available
  // directly, without the lock, while no apply is running.
  mutable std::mutex mutex;
  std::optional<QString> version = QStringLiteral("8.2");
  QHash<QString, IniFiles> files;
  QStringList available = {QStringLiteral("8.2"), QStringLiteral("8.1")};
  std::function<void(const QString&)> beforeSwitch;
  std::function<void()> atRestart;
  PhpEnv php;  // whose busy state the switch claims
  std::atomic<int> restarts{0};

private:
  QStringList switches;
};

// memory_limit stands here as 128M and again in the xdebug file as 256M, and the commented imagick
// line is in two files as well. These duplicates let the tests tell which of several matching
// lines is read and edited.
const char* const phpIni =
    "memory_limit = 128M\n"
    "date.timezone = \"Europe/Brussels\"\n"
    "; extension=imagick.so\n"
    "extension=redis.so\n";
// Comes after php.ini in the list of files, so its memory_limit is the one that counts: the tests
// expect 256M to be recorded and this line to be changed, while the 128M in php.ini stays.
const char* const xdebugIni =
    "zend_extension=xdebug.so\n"
    "xdebug.mode = debug\n"
    "memory_limit = 256M\n";
// The second commented imagick line. Switching imagick on is expected to uncomment the one in
// php.ini and leave this file as it is.
const char* const imagickIni = "; extension=imagick.so\n";

class PresetApplierTest : public testing::Test {
protected:
  void SetUp() override {
    inMemorySharedPreferences();
    // Several tests look for progress messages in the captured output, so the log is opened up to
    // info here. TearDown sets it to warning for whatever runs next.
    Log::shared().setVerbosity(Log::Verbosity::info);
    // The rollback preset belongs to no fixture object, so one left by an earlier test would look
    // like a revert offered by this one.
    PresetHelper::setRollbackPreset(std::nullopt);
    // Both versions get the same three files, so any later difference between them shows which
    // version was edited. The order of the addFile calls is the order in which the files are
    // listed, with php.ini first.
    for (const QString& version : {QStringLiteral("8.2"), QStringLiteral("8.1")}) {
      QDir().mkpath(folder.path(version + QStringLiteral("/conf.d")));
      addFile(version, QStringLiteral("php.ini"), phpIni);
      addFile(version, QStringLiteral("conf.d/20-xdebug.ini"), xdebugIni);
      addFile(version, QStringLiteral("conf.d/30-imagick.ini"), imagickIni);
    }
  }

  void TearDown() override {
    Log::shared().setVerbosity(Log::Verbosity::warning);
    PresetHelper::setRollbackPreset(std::nullopt);
  }

  void addFile(const QString& version, const QString& name, const QByteArray& bytes) {
    // The file on disk and the configuration object are made from the same bytes, so both start
    // out alike. The [] operator creates the version's entry on first use.
    const QString path = folder.write(version + QLatin1Char('/') + name, bytes);
    environment->files[version].append(
        std::make_shared<PhpConfigurationFile>(path, QString::fromUtf8(bytes)));
  }

  QString ini(const QString& version, const QString& name) const {
    return folder.path(version + QLatin1Char('/') + name);
  }

  // Texts, so that a failure shows them readably; compared byte for byte all the same.
  static QString read(const QString& path) {
    // Latin-1 turns each byte into one character of its own. Decoding as UTF-8 would map different
    // invalid bytes to the same replacement character and could hide a difference.
    return QString::fromLatin1(IniTestFolder::read(path));
  }
  QString snapshotBytes() const { return read(PresetHelper::revertSnapshotPath()); }
  QString iniText(const QString& version, const QString& name) const {
    return read(ini(version, name));
  }

  // Applies on this thread and then runs the main-thread jobs it started (alert, notification).
  std::string apply(const Preset& preset) {
    // The capture stays open until the posted jobs have run, so the returned text holds their log
    // lines as well as those of the apply itself.
    testing::internal::CaptureStdout();
    // A new applier each time: what carries over from one apply to the next within a test lies in
    // the fake environment, the files and PresetHelper.
    applied = PresetApplier(environment).apply(preset);
    QCoreApplication::processEvents();
    return testing::internal::GetCapturedStdout();
  }

  QStringList notificationTitles() const {
    QStringList titles;
    for (const UserNotification& notification : poster->notifications()) {
      titles << notification.title;
    }
    return titles;
  }

  // What the last apply answered.
  bool applied = false;
  // Must stay the first of the members that touch the disk: home is derived from it, and the HOME
  // variable and the file system below take home in turn. Being built earlier, it is also
  // destroyed after them.
  IniTestFolder folder;
  QString home = folder.path(QStringLiteral("home"));
  // The shell runs its lines for real, so "~" must be the test's home there too.
  ScopedEnvironmentVariable homeVariable{"HOME", home.toUtf8()};
  std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>(QString(), true);
  ActiveShell::Override shellGuard{shell};
  // Takes the same home as the HOME variable above. If the two differed, the shell would create
  // the snapshot's folder in one place and the file would be written in another.
  ActiveFileSystem::Override filesGuard{std::make_shared<HomedRealFileSystem>(home)};
  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  ActiveMainMenu::Override menuGuard{menu};
  std::shared_ptr<RecordingNotificationPoster> poster =
      std::make_shared<RecordingNotificationPoster>();
  ActiveNotificationPoster::Override posterGuard{poster};
  std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
  ActiveAlertPresenter::Override alertsGuard{alerts};
  std::shared_ptr<FakePresetEnvironment> environment = std::make_shared<FakePresetEnvironment>();
};

// Asks for 8.1 with xdebug off, imagick on and two new values. As the fake starts out on 8.2,
// applying it needs a switch. Each call returns a new preset, so a test may change its copy.
Preset xdebugOn81() {
  return Preset{QStringLiteral("Xdebug on 8.1"),
                QStringLiteral("8.1"),
                {{QStringLiteral("xdebug"), false}, {QStringLiteral("imagick"), true}},
                {{QStringLiteral("memory_limit"), QStringLiteral("1G")},
                 {QStringLiteral("date.timezone"), QStringLiteral("UTC")}}};
}

// The order of steps is checked by looking in from the hooks: when the switch starts, the snapshot
// must already be on disk and the files of 8.1 must still be untouched. Looking only at the end
// could not tell these orders apart.
TEST_F(PresetApplierTest, SnapshotsFirstThenSwitchesThenEditsTheNewVersionsFiles) {
  QString snapshotAtSwitch;
  QString phpIniAtSwitch;
  bool busyAtSwitch = false;
  environment->beforeSwitch = [&](const QString&) {
    busyAtSwitch = environment->php.isBusy.load();
    snapshotAtSwitch = snapshotBytes();
    phpIniAtSwitch = iniText(QStringLiteral("8.1"), QStringLiteral("php.ini"));
  };
  QStringList shellAtRestart;
  // Keeps a copy of the shell lines so far. It equals the full list after the apply, which shows
  // that no shell line followed the restart.
  environment->atRestart = [&] { shellAtRestart = shell->commands(); };

  const std::string log = apply(xdebugOn81());
  EXPECT_TRUE(applied);

  // What 8.2 had, to switch back to: xdebug was on, imagick off (recorded once for two lines).
  const QString expectedSnapshot = QStringLiteral(
      R"({"configuration":{"date.timezone":"\"Europe\/Brussels\"","memory_limit":"256M"},)"
      R"("extensions":{"imagick":false,"xdebug":true},)"
      R"("name":"AutomaticRevertSnapshot","php":"8.2"})");
  // The values are those of 8.2: memory_limit is the 256M of the later file, not the 128M of
  // php.ini, and the time zone keeps its quotes, so a revert can restore the line exactly. The
  // second comparison, after the apply, shows that the snapshot is not rewritten once 8.1 is
  // current.
  EXPECT_EQ(snapshotAtSwitch, expectedSnapshot);
  EXPECT_EQ(phpIniAtSwitch, phpIni);
  EXPECT_EQ(snapshotBytes(), expectedSnapshot);
  EXPECT_EQ(environment->switched(), QStringList{QStringLiteral("8.1")});

  // The new version's files took the values; only the first imagick line was switched on.
  EXPECT_EQ(iniText(QStringLiteral("8.1"), QStringLiteral("php.ini")),
            "memory_limit = 128M\ndate.timezone = UTC\nextension=imagick.so\n"
            "extension=redis.so\n");
  // 1G lands in this file because it holds the memory_limit that counts; php.ini above still says
  // 128M. Switching the extension off puts "; " before its line and leaves xdebug.mode alone.
  EXPECT_EQ(iniText(QStringLiteral("8.1"), QStringLiteral("conf.d/20-xdebug.ini")),
            "; zend_extension=xdebug.so\nxdebug.mode = debug\nmemory_limit = 1G\n");
  EXPECT_EQ(iniText(QStringLiteral("8.1"), QStringLiteral("conf.d/30-imagick.ini")), imagickIni);
  EXPECT_EQ(iniText(QStringLiteral("8.2"), QStringLiteral("php.ini")), phpIni);

  // The snapshot's folder is made first; the extension edits all come before the restart.
  ASSERT_FALSE(shellAtRestart.isEmpty());
  EXPECT_EQ(shellAtRestart.first(), QStringLiteral("mkdir -p ~/.config/corvane"));
  // One mkdir and one line for each of the two extensions make three. The two configuration values
  // add no shell line.
  EXPECT_EQ(shellAtRestart.size(), 3);
  EXPECT_EQ(shell->commands(), shellAtRestart);
  // The switch held the busy flag and let it go; the restart was awaited, then the menu rebuilt.
  EXPECT_TRUE(busyAtSwitch);
  EXPECT_FALSE(environment->php.isBusy.load());
  EXPECT_EQ(environment->restarts, 1);
  EXPECT_EQ(menu->calls().last(), QStringLiteral("rebuildMenu"));
  // The preset offered in memory equals the one parsed from the file's text, so the revert is the
  // same whether it is kept or read back later.
  EXPECT_EQ(PresetHelper::rollbackPreset(),
            Preset::fromJson(QJsonDocument::fromJson(expectedSnapshot.toUtf8()).object()));
  EXPECT_EQ(notificationTitles(),
            QStringList{localized(QStringLiteral("notification.preset_applied_title"))});
  EXPECT_EQ(poster->notifications().front().body,
            localized(QStringLiteral("notification.preset_applied_desc"), {"Xdebug on 8.1"}));

  EXPECT_THAT(
      log,
      HasSubstr("Setting config value memory_limit in " +
                ini(QStringLiteral("8.1"), QStringLiteral("conf.d/20-xdebug.ini")).toStdString()));
  EXPECT_THAT(log, HasSubstr("Toggling extension imagick in " +
                             ini(QStringLiteral("8.1"), QStringLiteral("php.ini")).toStdString()));
  EXPECT_TRUE(alerts->alerts().empty());
}

// The cases share one fixture and the files are not reset between them, so their order matters.
// The second case turns xdebug.mode from debug to off, and the third still finds memory_limit at
// 256M because the two before it did not touch it. The first case asks for redis, which is already
// loaded, so its snapshot lists no extension.
TEST_F(PresetApplierTest, TheSnapshotRecordsOnlyWhatThePresetTouches) {
  const struct {
    const char* name;
    Preset preset;
    const char* json;
    const char* logged;  // nullptr: nothing particular
  } cases[] = {
      {"no version, no change of state",
       {QStringLiteral("p"), std::nullopt, {{QStringLiteral("redis"), true}}, {}},
       R"({"configuration":{},"extensions":{},"name":"AutomaticRevertSnapshot"})",
       nullptr},
      {"the linked version is no switch",
       {QStringLiteral("p"), QStringLiteral("8.2"), {}, {{"xdebug.mode", QStringLiteral("off")}}},
       R"({"configuration":{"xdebug.mode":"debug"},"extensions":{},"name":"AutomaticRevertSnapshot"})",
       "The version we are supposed to switch to is already active."},
      {"a key no file holds is left out",
       {QStringLiteral("p"),
        std::nullopt,
        {},
        {{"opcache.enable", QStringLiteral("1")}, {"memory_limit", std::nullopt}}},
       R"({"configuration":{"memory_limit":"256M"},"extensions":{},"name":"AutomaticRevertSnapshot"})",
       "No ini file holds opcache.enable, so the preset's value for it was left out."},
      {"an extension no file loads is left out",
       {QStringLiteral("p"), std::nullopt, {{QStringLiteral("swoole"), true}}, {}},
       R"({"configuration":{},"extensions":{},"name":"AutomaticRevertSnapshot"})",
       "No ini file loads the extension swoole, so the preset's state for it was left out."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = apply(c.preset);
    // Compares the whole file, so each apply must replace the snapshot of the case before it and
    // not add to it.
    EXPECT_EQ(snapshotBytes(), QString::fromLatin1(c.json));
    // Holds for the second case too: it names 8.2, which is already linked.
    EXPECT_TRUE(environment->switched().isEmpty());
    if (c.logged) {
      EXPECT_THAT(log, HasSubstr(c.logged));
    }
  }
  // The null value was written as the empty text: the line no longer holds the key.
  EXPECT_EQ(iniText(QStringLiteral("8.2"), QStringLiteral("conf.d/20-xdebug.ini")),
            "zend_extension=xdebug.so\nxdebug.mode = off\nmemory_limit = \n");
}

// Pins the exact text of the snapshot: a missing value becomes null, keys are in alphabetical
// order, and / is written as \/. JSON readers take both forms of the slash as the same character,
// so only a comparison of the text can show this.
TEST_F(PresetApplierTest, EncodesNothingAsNullAndEscapesSlashes) {
  const Preset preset{QStringLiteral("a/b"),
                      QStringLiteral("8.1"),
                      {{QStringLiteral("xdebug"), true}},
                      {{QStringLiteral("error_log"), QStringLiteral("/tmp/\"x\"")},
                       {QStringLiteral("k"), std::nullopt}}};
  EXPECT_EQ(PresetHelper::encodedSnapshot(preset),
            QStringLiteral(R"({"configuration":{"error_log":"\/tmp\/\"x\"","k":null},)"
                           R"("extensions":{"xdebug":true},"name":"a\/b","php":"8.1"})"));
}

// Applying a snapshot takes a snapshot of its own, so reverts can go back and forth: Lean sets 1G,
// the first revert brings back 256M, and the second brings back 1G. Both extensions follow the
// same path from on to off, on and off again.
TEST_F(PresetApplierTest, TheRevertPutsEverythingBackAndCanItselfBeReverted) {
  const Preset preset{QStringLiteral("Lean"),
                      std::nullopt,
                      {{QStringLiteral("xdebug"), false}, {QStringLiteral("redis"), false}},
                      {{QStringLiteral("memory_limit"), QStringLiteral("1G")},
                       {QStringLiteral("date.timezone"), QStringLiteral("UTC")}}};
  apply(preset);
  const QString presetsPhpIni = iniText(QStringLiteral("8.2"), QStringLiteral("php.ini"));
  // Without this check the test would also pass if applying the preset had changed nothing.
  ASSERT_NE(presetsPhpIni, phpIni);
  // Held in a variable of its own, because the next apply replaces the stored rollback preset.
  const std::optional<Preset> revert = PresetHelper::rollbackPreset();
  ASSERT_TRUE(revert);

  apply(*revert);
  EXPECT_EQ(iniText(QStringLiteral("8.2"), QStringLiteral("php.ini")), phpIni);
  EXPECT_EQ(iniText(QStringLiteral("8.2"), QStringLiteral("conf.d/20-xdebug.ini")), xdebugIni);

  // By now the stored preset describes the state that the first revert replaced, which is what
  // Lean had set.
  apply(*PresetHelper::rollbackPreset());
  EXPECT_EQ(iniText(QStringLiteral("8.2"), QStringLiteral("php.ini")), presetsPhpIni);
  // The title depends on the name of the preset: Lean counts as applied, while both later ones
  // carry the snapshot's name and count as reverted.
  EXPECT_EQ(notificationTitles(),
            (QStringList{localized(QStringLiteral("notification.preset_applied_title")),
                         localized(QStringLiteral("notification.preset_reverted_title")),
                         localized(QStringLiteral("notification.preset_reverted_title"))}));
}

TEST_F(PresetApplierTest, TheNotificationFollowsTheNameAndThePreference) {
  const struct {
    const char* name;
    bool notify;
    const char* title;  // nullptr: none posted
  } cases[] = {
      {"Mine", true, "notification.preset_applied_title"},
      {"AutomaticRevertSnapshot", true, "notification.preset_reverted_title"},
      {"Mine", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives for one pass of the loop, so each case sets the preference for itself.
    const ScopedPreference notify(PreferenceName::notifyAboutPresets, c.notify);
    // The poster keeps the notifications of earlier cases, so each case counts from here. The
    // assertion on the size also has to come before back(), which is undefined on an empty list.
    const auto before = poster->notifications().size();
    apply(Preset{QString::fromUtf8(c.name), std::nullopt, {}, {}});
    const auto posted = poster->notifications();
    ASSERT_EQ(posted.size(), before + (c.title ? 1 : 0));
    if (c.title) {
      EXPECT_EQ(posted.back().title, localized(QString::fromUtf8(c.title)));
    }
    // Turning notifications off silences the message only; the revert is offered all the same.
    EXPECT_TRUE(PresetHelper::rollbackPreset());
  }
}

TEST_F(PresetApplierTest, AnUnavailableVersionChangesNothingAndKeepsTheEarlierRevert) {
  // An earlier preset leaves a real snapshot and a revert behind, so the refused one has something
  // it could wrongly overwrite. The counts and texts taken below are compared after the refusal.
  apply(Preset{
      QStringLiteral("Earlier"), std::nullopt, {}, {{"memory_limit", QStringLiteral("1G")}}});
  const QString earlierSnapshot = snapshotBytes();
  const std::optional<Preset> earlierRevert = PresetHelper::rollbackPreset();
  ASSERT_TRUE(earlierRevert);
  const QString xdebugBefore =
      iniText(QStringLiteral("8.2"), QStringLiteral("conf.d/20-xdebug.ini"));
  const auto commandsBefore = shell->commands().size();
  const auto notificationsBefore = poster->notifications().size();
  const QStringList menuBefore = menu->calls();

  // Available versions hold major and minor only.
  Preset preset = xdebugOn81();
  // The list of available versions holds 8.2 and 8.1. The text 8.1.2 equals neither, so it counts
  // as not installed although 8.1 is there.
  preset.version = QStringLiteral("8.1.2");
  const std::string log = apply(preset);

  EXPECT_FALSE(applied);
  EXPECT_EQ(snapshotBytes(), earlierSnapshot);
  EXPECT_EQ(PresetHelper::rollbackPreset(), earlierRevert);
  EXPECT_EQ(iniText(QStringLiteral("8.2"), QStringLiteral("conf.d/20-xdebug.ini")), xdebugBefore);
  // An equal count means that not even the mkdir for a new snapshot was run.
  EXPECT_EQ(shell->commands().size(), commandsBefore);
  EXPECT_TRUE(environment->switched().isEmpty());
  EXPECT_EQ(poster->notifications().size(), notificationsBefore);
  // Skips the calls made by the earlier preset, so only those of the refused one would show. The
  // revert on offer has not changed, and the menu is left alone.
  EXPECT_TRUE(menu->calls().mid(menuBefore.size()).isEmpty());
  EXPECT_EQ(environment->restarts, 2);  // the earlier preset's, and this one's
  EXPECT_THAT(log, HasSubstr("asks for PHP 8.1.2, which is not installed"));
  ASSERT_EQ(alerts->alerts().size(), 1U);
  const BetterAlertContent& alert = alerts->alerts().front();
  EXPECT_EQ(alert.title, localized(QStringLiteral("alert.php_switch_unavailable.title")));
  EXPECT_EQ(alert.subtitle,
            localized(QStringLiteral("alert.php_switch_unavailable.subtitle"), {"8.1.2"}));
  // The second argument lists the available versions in the fake's own order, joined by a comma
  // and a space.
  EXPECT_EQ(alert.description,
            localized(QStringLiteral("alert.php_switch_unavailable.info"), {"8.1.2", "8.2, 8.1"}));
}

TEST_F(PresetApplierTest, ASnapshotThatCannotBeWrittenStopsTheApplyAndOffersNoRevert) {
  // A folder where the file belongs: the write fails whoever runs the test.
  ASSERT_TRUE(QDir().mkpath(PresetHelper::revertSnapshotPath()));
  // Sets up a revert from earlier, so that finding none afterwards shows the failed write withdrew
  // it. With nothing stored beforehand, the check would prove little.
  PresetHelper::setRollbackPreset(Preset{QStringLiteral("AutomaticRevertSnapshot"),
                                         std::nullopt,
                                         {},
                                         {{"memory_limit", QStringLiteral("64M")}}});

  const std::string log = apply(xdebugOn81());

  EXPECT_FALSE(applied);
  EXPECT_FALSE(PresetHelper::rollbackPreset());
  EXPECT_THAT(log, HasSubstr("[E] The preset revert snapshot could not be written to " +
                             PresetHelper::revertSnapshotPath().toStdString()));
  // The snapshot comes before the switch and the edits, so stopping there leaves the linked
  // version and the files of both versions as they were.
  EXPECT_TRUE(environment->switched().isEmpty());
  for (const QString& version : {QStringLiteral("8.2"), QStringLiteral("8.1")}) {
    EXPECT_EQ(iniText(version, QStringLiteral("php.ini")), phpIni);
    EXPECT_EQ(iniText(version, QStringLiteral("conf.d/20-xdebug.ini")), xdebugIni);
  }
  EXPECT_TRUE(poster->notifications().empty());
  // The menu is rebuilt although the apply failed, as the revert that was on offer is gone. An
  // unavailable version, which keeps the earlier revert, causes no rebuild.
  EXPECT_EQ(menu->calls(), QStringList{QStringLiteral("rebuildMenu")});
  EXPECT_FALSE(environment->php.isBusy.load()) << "the claim taken for the switch went back";
}

TEST_F(PresetApplierTest, WhileAnotherSwitchOrRepairHoldsTheFlagAVersionPresetChangesNothing) {
  // Needs a name: an unnamed temporary would give the flag back at the end of this line, and the
  // applies below would find it free.
  const PhpBusyClaim other(environment->php);  // the start-up pool repair, say
  const std::string log = apply(xdebugOn81());

  EXPECT_FALSE(applied);
  EXPECT_TRUE(environment->php.isBusy.load()) << "the other holder's flag stays";
  EXPECT_TRUE(environment->switched().isEmpty());
  // The refusal comes before the snapshot step, so there is neither a file nor the mkdir that
  // would make its folder.
  EXPECT_FALSE(QFile::exists(PresetHelper::revertSnapshotPath()));
  EXPECT_TRUE(shell->commands().isEmpty());
  for (const QString& version : {QStringLiteral("8.2"), QStringLiteral("8.1")}) {
    EXPECT_EQ(iniText(version, QStringLiteral("php.ini")), phpIni);
  }
  // Differs from the refusal of an unavailable version, which still restarts PHP-FPM.
  EXPECT_EQ(environment->restarts, 0);
  EXPECT_TRUE(poster->notifications().empty());
  EXPECT_THAT(log, HasSubstr("another switch or repair of the PHP versions is running"));
  // The user who chose it is told, not only the log; so is the one who chose the revert.
  Preset revert = xdebugOn81();
  // The name alone makes the applier treat this as a revert and choose the other alert texts; the
  // version and values stay the same.
  revert.name = PresetHelper::revertSnapshotName();
  apply(revert);
  EXPECT_FALSE(applied);
  // One alert for each refused apply, in the order they were made. It must hold before the
  // elements are read by index below.
  ASSERT_EQ(alerts->alerts().size(), 2U);
  EXPECT_EQ(alerts->alerts()[0].title,
            localized(QStringLiteral("alert.preset_busy.title"), {xdebugOn81().name}));
  EXPECT_EQ(alerts->alerts()[0].subtitle, localized(QStringLiteral("alert.preset_busy.subtitle")));
  EXPECT_EQ(alerts->alerts()[1].title, localized(QStringLiteral("alert.preset_busy.revert_title")));
  EXPECT_EQ(alerts->alerts()[1].subtitle,
            localized(QStringLiteral("alert.preset_busy.revert_subtitle")));

  // A preset that needs no switch does not need the flag.
  apply(Preset{QStringLiteral("p"), std::nullopt, {}, {{"memory_limit", QStringLiteral("1G")}}});
  // The first restart of this test: the preset went through while the other holder still had the
  // flag. The alert count stays at two.
  EXPECT_EQ(environment->restarts, 1);
  EXPECT_TRUE(environment->php.isBusy.load());
  EXPECT_EQ(alerts->alerts().size(), 2U);
}

// The value contains a line break. Written as it is, it would start a second ini line reading
// extension=evil.so, so the value is refused as a whole and memory_limit stays at 256M.
TEST_F(PresetApplierTest, AValueThatCannotBeWrittenIsLoggedAndTheRestApplies) {
  const std::string log =
      apply(Preset{QStringLiteral("p"),
                   std::nullopt,
                   {{QStringLiteral("xdebug"), false}},
                   {{"memory_limit", QStringLiteral("1G\nextension=evil.so")}}});
  EXPECT_THAT(log, HasSubstr("[E] Setting memory_limit to 1G\nextension=evil.so failed."));
  // xdebug is switched off all the same, so one refused value does not hold back the preset's
  // other changes, nor the notification checked next.
  EXPECT_EQ(iniText(QStringLiteral("8.2"), QStringLiteral("conf.d/20-xdebug.ini")),
            "; zend_extension=xdebug.so\nxdebug.mode = debug\nmemory_limit = 256M\n");
  EXPECT_EQ(notificationTitles().size(), 1);
}

// Setting 256M over 256M leaves the file byte for byte the same. A write that changes nothing must
// not be mistaken for one that failed, hence the search for both error and warning marks.
TEST_F(PresetApplierTest, AValueThatIsAlreadySetIsNoFailure) {
  const std::string log = apply(
      Preset{QStringLiteral("p"), std::nullopt, {}, {{"memory_limit", QStringLiteral("256M")}}});
  EXPECT_THAT(log, Not(HasSubstr("[E]")));
  EXPECT_THAT(log, Not(HasSubstr("[W]")));
  EXPECT_EQ(iniText(QStringLiteral("8.2"), QStringLiteral("conf.d/20-xdebug.ini")), xdebugIni);
}

TEST_F(PresetApplierTest, WithoutALinkedVersionTheSnapshotHasNoVersionToGoBackTo) {
  // With no linked version the fake returns no ini files either, so neither the old values nor the
  // old extension states can be recorded.
  environment->version.reset();
  environment->available = {QStringLiteral("8.1")};
  PresetApplier applier(environment);
  // The snapshot is asked for directly, without applying anything. The preset names 8.1, but the
  // snapshot carries the version to return to, and here there is none.
  EXPECT_EQ(applier.revertSnapshotFor(xdebugOn81()),
            (Preset{QStringLiteral("AutomaticRevertSnapshot"), std::nullopt, {}, {}}));
}

// Loading reads whatever the file holds now.
class RollbackLoadTest : public PresetApplierTest {};

// A snapshot is accepted when extensions and configuration are both there as objects; a missing
// one or an array is turned down. A null value loads as no value, and \/a as /a. A file that does
// not exist is the normal case and passes in silence, while an empty one counts as damaged.
TEST_F(RollbackLoadTest, LoadsAGoodSnapshotAndDropsABadOneWithAWarning) {
  // Stored before each load, so an expected result of nothing shows that loading cleared the old
  // preset and did not merely leave it alone.
  const Preset stale{QStringLiteral("stale"), std::nullopt, {}, {}};
  const struct {
    const char* name;
    std::optional<QByteArray> content;  // nothing: no file
    std::optional<Preset> expected;
    bool warns;
  } cases[] = {
      {"no file", std::nullopt, std::nullopt, false},
      {"a snapshot, whatever its name",
       QByteArray(R"({"name":"Other","php":"8.1","extensions":{"xdebug":true},)"
                  R"("configuration":{"k":null,"p":"\/a"}})"),
       Preset{QStringLiteral("Other"),
              QStringLiteral("8.1"),
              {{QStringLiteral("xdebug"), true}},
              {{QStringLiteral("k"), std::nullopt}, {QStringLiteral("p"), QStringLiteral("/a")}}},
       false},
      {"cut short", QByteArray(R"({"name":"AutomaticRevertSnapshot","extensions":{"xd)"),
       std::nullopt, true},
      {"an older layout", QByteArray(R"({"name":"AutomaticRevertSnapshot","php":"8.1"})"),
       std::nullopt, true},
      {"another type", QByteArray(R"({"name":"x","extensions":[],"configuration":{}})"),
       std::nullopt, true},
      {"not an object", QByteArray("[]"), std::nullopt, true},
      {"empty", QByteArray(), std::nullopt, true},
      {"not UTF-8", QByteArray("{\"name\":\"\xff\",\"extensions\":{},\"configuration\":{}}"),
       std::nullopt, true},
  };
  // No apply runs in this test, so the folder that the applier would create has to be made by
  // hand.
  QDir().mkpath(home + QStringLiteral("/.config/corvane"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case without the previous case's file, so a case that has no content really
    // finds none.
    QFile::remove(PresetHelper::revertSnapshotPath());
    if (c.content) {
      // The same file that revertSnapshotPath() names, reached through the temporary folder
      // because home lies inside it.
      folder.write(QStringLiteral("home/.config/corvane/preset_revert.json"), *c.content);
    }
    PresetHelper::setRollbackPreset(stale);
    testing::internal::CaptureStdout();
    PresetHelper::loadRollbackPreset();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(PresetHelper::rollbackPreset(), c.expected);
    if (c.warns) {
      EXPECT_THAT(log, HasSubstr("[W] The preset revert snapshot " +
                                 PresetHelper::revertSnapshotPath().toStdString() +
                                 " could not be read; no revert is offered."));
    } else {
      // Demands complete silence, and SetUp has opened the log up to info, so even an
      // informational line would fail here.
      EXPECT_EQ(log, "");
    }
  }
}

}  // namespace
