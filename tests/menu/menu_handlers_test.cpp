/*
 * Sends menu actions through the dispatcher and checks what they cause: edits of the ini file,
 * service restarts, alerts, notifications, opened links and windows. MenuHandlerTest builds a menu
 * whose seams record their calls, perform sends an action, and chores or pumpEventsUntil waits for
 * background work before the result is read. The preset tests run the real PresetApplier over a
 * small environment where its refusals matter. The last tests put the application's own service
 * actions and seams in place and record one level lower, at the shell and the windows. Alerts are
 * answered in advance, so the answer must be set before the action is performed.
 */
#include "main_menu_fixture.h"

#include "app/ui_interfaces/url_opener.h"
#include "base/alerts/active_alert_presenter.h"
#include "base/notifications/active_notification_poster.h"
#include "base/process/shell_quote.h"
#include "base/text/constants.h"
#include "base/text/localization.h"
#include "homebrew/homebrew_formula.h"
#include "php/preset_applier.h"
#include "php/preset_environment.h"
#include "php/preset_helper.h"
#include "php/preset_texts.h"
#include "support/captured_log.h"
#include "support/recorded_events.h"
#include "support/recording_alert_presenter.h"
#include "support/recording_notification_poster.h"
#include "support/recording_shell.h"
#include "support/recording_url_opener.h"
#include "support/recording_windows.h"

namespace {

using Role = AlertButtonRole;

// The tests write this file and xdebugMode reads it back, and the installation takes its settings
// from it.
const QString phpIni = QStringLiteral("/usr/local/etc/php/8.1/php.ini");

// The menu over 8.1.27 whose php.ini sets xdebug.mode; the seams of the repairs, Composer and
// presets record.
class MenuHandlerTest : public MainMenuTest {
protected:
  // Starts from the fixture's seams and replaces three of them, so the counters behind the others
  // keep working. The menu is built at once, because some tests look up an entry in its tree.
  void SetUp() override {
    MainMenuSeams given = seams();
    given.updateGlobalComposer = [this](bool notify, std::function<void(bool)>) {
      record(notify ? QStringLiteral("composer notify") : QStringLiteral("composer"));
      return true;
    };
    given.fixMyValet = [this](std::function<void(const QString&)> switchBack) {
      record(QStringLiteral("fix my valet"));
      // The repair window must be given a way to switch the PHP version back, so an empty function
      // counts as a failure.
      EXPECT_TRUE(static_cast<bool>(switchBack));
    };
    given.applyPreset = [this](const Preset& preset) {
      // Applying a preset waits for restarts, which would freeze the menu if it ran on the main
      // thread.
      EXPECT_FALSE(Jobs::isMainThread());
      record(QStringLiteral("apply ") + preset.name);
      return true;
    };
    menu = std::make_unique<MainMenu>(*php, Preferences::shared(), std::move(given),
                                      menu_outline::keyLocalizer());
    menu->rebuildMenu();
    drain();
  }

  // The rollback preset is static state that outlives the fixture; left set, it would make the
  // next test's menu offer a revert.
  void TearDown() override { PresetHelper::setRollbackPreset(std::nullopt); }

  void record(const QString& event) { events.add(event); }
  QStringList recorded() const { return events.all(); }

  void perform(MenuAction action, const MenuPayload& payload = {}) {
    menu->dispatcher().perform(action, payload);
  }

  // Waits until the service actions have recorded count calls in all, counted from the start of
  // the test and not from the last wait. The drain afterwards lets what those jobs queued for the
  // main thread run, also when the wait timed out and false is returned.
  bool chores(int count) {
    const bool done = pumpEventsUntil([this, count] { return actions->calls().size() >= count; });
    drain();
    return done;
  }

  // Gives the raw text after the key on the first line that starts with it, so "xdebug.mode=off"
  // gives "off". A commented line does not match, and a file without the key gives an empty
  // string.
  QString xdebugMode() const {
    const QString text = environment.files->readString(phpIni);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      if (line.startsWith(QStringLiteral("xdebug.mode="))) {
        // 12 is the length of "xdebug.mode=", the equals sign included.
        return line.mid(12);
      }
    }
    return {};
  }

  RecordedEvents events;
  std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
  // Members are initialised in the order they are declared, so each guard has to follow the double
  // it installs. All three are in place before SetUp builds the menu.
  ActiveAlertPresenter::Override alertGuard{alerts};
  std::shared_ptr<RecordingNotificationPoster> poster =
      std::make_shared<RecordingNotificationPoster>();
  ActiveNotificationPoster::Override posterGuard{poster};
  std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
  ActiveUrlOpener::Override openerGuard{opener};
};

// before is written to the file as it stands after the key, and after is what must be found there
// once the handler has run, spacing and case included.
struct XdebugCase {
  const char* name;
  const char* before;
  const char* mode;  // null: disable all
  const char* after;
};

void PrintTo(const XdebugCase& xdebugCase, std::ostream* out) {
  *out << xdebugCase.name;
}

class XdebugToggle : public MenuHandlerTest, public testing::WithParamInterface<XdebugCase> {};

// The value on disk when the entry is chosen is the one toggled (the menu was built from
// "debug"), and PHP-FPM restarts after the write.
TEST_P(XdebugToggle, WritesTheNewModesThenRestartsPhpFpm) {
  const XdebugCase& c = GetParam();
  // Written after SetUp built the menu, so the handler can get the right result only by reading
  // the file again.
  environment.addFile(phpIni, QStringLiteral("extension=\"intl.so\"\nxdebug.mode=") +
                                  QString::fromLatin1(c.before) + QStringLiteral("\n"));
  if (c.mode) {
    perform(MenuAction::toggleXdebugMode, XdebugModePayload{QString::fromLatin1(c.mode)});
  } else {
    perform(MenuAction::disableAllXdebugModes);
  }
  // The restart comes after the write, so once it has been recorded the file already holds its new
  // value.
  ASSERT_TRUE(chores(1));
  EXPECT_EQ(xdebugMode(), QString::fromLatin1(c.after));
  EXPECT_EQ(actions->calls(), QStringList{"restartPhpFpm"});
}

// Removing "debug" from "debug" leaves nothing, which is written as "off"; adding to "off"
// replaces it, so "off" with profile gives "profile". A mode with a space before it counts as not
// active: toggling develop in "debug, develop" switches it on and writes it without the space.
// Unknown modes such as "future" survive a toggle, and only disabling everything drops them.
INSTANTIATE_TEST_SUITE_P(
    Modes, XdebugToggle,
    testing::Values(
        XdebugCase{"removesAnActiveMode", "debug,develop", "debug", "develop"},
        XdebugCase{"addsAtTheEnd", "debug,develop", "coverage", "debug,develop,coverage"},
        XdebugCase{"theLastModeLeavesOff", "debug", "debug", "off"},
        XdebugCase{"offMakesRoom", "off", "profile", "profile"},
        XdebugCase{"aPaddedModeIsWrittenPlainly", "debug, develop", "develop", "debug,develop"},
        XdebugCase{"unknownModesStayWhenRemoving", "debug,future", "debug", "future"},
        XdebugCase{"unknownModesStayWhenAdding", "future", "trace", "future,trace"},
        XdebugCase{"disableAll", "debug,develop,future", nullptr, "off"},
        // Xdebug reads modes without regard to case: "Off,debug" would be refused.
        XdebugCase{"offInAnotherCaseMakesRoom", "Off", "debug", "debug"},
        XdebugCase{"aModeInAnotherCaseIsActive", "Debug,develop", "debug", "develop"},
        XdebugCase{"aPaddedModeInAnotherCase", "develop, Trace", "trace", "develop,trace"},
        XdebugCase{"disableAllFromUpperCase", "DEBUG", nullptr, "off"}),
    [](const testing::TestParamInfo<XdebugCase>& info) { return std::string(info.param.name); });

TEST_F(MenuHandlerTest, XdebugWithoutTheKeyOrWithAFailedWriteRestartsNothing) {
  {
    // The menu's installation has no file with the key.
    environment.addFile(phpIni, QStringLiteral("extension=\"intl.so\"\n"));
    // The installation is made anew after the file has changed, so that it no longer knows of any
    // file with the key.
    php->setCurrentInstall(std::make_shared<const ActivePhpInstallation>());
    CapturedLog log;
    perform(MenuAction::toggleXdebugMode, XdebugModePayload{QStringLiteral("debug")});
    // Looked up without pumping, since this abort happens within perform.
    EXPECT_TRUE(log.qText().contains(
        QStringLiteral("xdebug.mode could not be found in any .ini file, aborting.")));
  }
  environment.addFile(phpIni, QStringLiteral("xdebug.mode=debug\n"));
  // The installation is made while the key is still there, so the handler finds the file and fails
  // only at the replacement.
  php->setCurrentInstall(std::make_shared<const ActivePhpInstallation>());
  // Gone from the file by the time the entry is chosen.
  environment.addFile(phpIni, QStringLiteral("; nothing here\n"));
  CapturedLog log(Log::Verbosity::warning);
  perform(MenuAction::disableAllXdebugModes);
  // The predicate never holds, so this pumps for the full 300 ms. Nothing is restarted here, so
  // there is no call to wait for, and the background job needs time to finish.
  pumpEventsUntil([] { return false; }, std::chrono::milliseconds(300));
  drain();
  EXPECT_TRUE(log.qText().contains(
      QStringLiteral("[E] There was an issue replacing `xdebug.mode` in ") + phpIni));
  EXPECT_TRUE(actions->calls().isEmpty());
}

// With every mode off already, in whatever case, there is nothing to write and no error.
TEST_F(MenuHandlerTest, DisablingXdebugWhenNothingIsOnChangesNothing) {
  // The last value differs in case and also carries a trailing space; both still count as off.
  for (const char* value : {"off", "Off", "OFF "}) {
    SCOPED_TRACE(value);
    const QString text = QStringLiteral("xdebug.mode=") + QString::fromLatin1(value) + "\n";
    environment.addFile(phpIni, text);
    // Has to follow the writing of the file, because the installation takes its values when it is
    // made.
    php->setCurrentInstall(std::make_shared<const ActivePhpInstallation>());
    CapturedLog log;
    perform(MenuAction::disableAllXdebugModes);
    pumpEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    drain();
    const QString said = log.qText();
    EXPECT_FALSE(said.contains(QStringLiteral("[E]"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("[W]"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("xdebug.mode in ") + phpIni +
                              QStringLiteral(" already reads as asked")))
        << said.toStdString();
    // The text is compared as a whole: "Off" and "OFF " are not tidied to "off" but left as the
    // user wrote them.
    EXPECT_EQ(environment.files->readString(phpIni), text);
    EXPECT_TRUE(actions->calls().isEmpty());
  }
}

TEST_F(MenuHandlerTest, AnExtensionRestartsPhpFpmOnlyWhenThatIsWanted) {
  const MenuItem* intl = find(menu->tree(), MenuAction::toggleExtension);
  ASSERT_NE(intl, nullptr);
  // Performs the item as the menu holds it, with its own payload, and so also covers what the menu
  // put into the entry.
  menu->dispatcher().perform(*intl);
  ASSERT_TRUE(chores(1));
  EXPECT_EQ(actions->calls(), QStringList{"restartPhpFpm"});

  // From here on a toggle still changes the extension but must not restart PHP-FPM.
  const ScopedPreference manual(PreferenceName::autoServiceRestartAfterExtensionToggle, false);
  menu->dispatcher().perform(*intl);
  perform(MenuAction::toggleExtension, ExtensionPayload{});  // an entry without extension
  perform(MenuAction::restartNginx);                         // to know the jobs have run
  // Two in all: the restart from the first toggle and the nginx one. A restart caused by the
  // second toggle would show up in the list below.
  ASSERT_TRUE(chores(2));
  EXPECT_EQ(actions->calls(), (QStringList{"restartPhpFpm", "restartNginx"}));
}

TEST_F(MenuHandlerTest, APresetIsAppliedInTheBackground) {
  Preset preset;
  preset.name = QStringLiteral("Laravel");
  preset.version = QStringLiteral("8.2");
  perform(MenuAction::togglePreset, PresetPayload{preset});  // the seam checks the thread
  // The seam is called on a worker, so the call may come only after perform has returned.
  ASSERT_TRUE(pumpEventsUntil([this] { return !recorded().isEmpty(); }));
  EXPECT_EQ(recorded(), QStringList{"apply Laravel"});
}

// The linked 8.1 and its ini files (and the versions `available` names); a switch would be a
// fault here.
class OneVersionPresetEnvironment : public PresetEnvironment {
public:
  explicit OneVersionPresetEnvironment(PhpEnv& php) : php(php) {}
  std::optional<QString> currentVersion() const override { return QStringLiteral("8.1"); }
  IniFiles currentIniFiles() const override { return php.currentInstall()->iniFiles(); }
  QStringList availablePhpVersions() const override { return available; }
  // Claims the same PhpEnv that the test looks at, so a busy state left behind by the applier
  // shows there, and a claim held by the test stands in the applier's way.
  PhpBusyClaim claimSwitch() override { return PhpBusyClaim(php); }
  // Records a failure without throwing, so the applier carries on and the test still reaches its
  // other checks.
  void switchAndWait(const QString& version, PhpBusyClaim) override {
    ADD_FAILURE() << "switched to " << version.toStdString();
  }
  void restartPhpFpmAndWait() override { ++restarts; }

  // Only a reference: the PhpEnv must outlive this environment and the seams that hold it.
  PhpEnv& php;
  // Open to change by a test before a preset is applied, to decide which versions count as
  // installed.
  QStringList available{QStringLiteral("8.1")};
  // Atomic because the applier counts up on a worker while the test polls on the main thread.
  std::atomic<int> restarts{0};
};

TEST_F(MenuHandlerTest, APresetNamingWhatIsNotInstalledIsReportedAndLeavesTheMenuIdle) {
  const auto presets = std::make_shared<OneVersionPresetEnvironment>(*php);
  MainMenuSeams given = seams();
  // The seam shares ownership of the environment, so it lives as long as the menu that may still
  // call it.
  given.applyPreset = [presets](const Preset& preset) {
    return PresetApplier(presets).apply(preset);
  };
  // Replaces the menu from SetUp and is not built: the dispatcher performs an action without an
  // entry for it in the tree.
  menu = std::make_unique<MainMenu>(*php, Preferences::shared(), std::move(given),
                                    menu_outline::keyLocalizer());
  Preset missingVersion;
  missingVersion.name = QStringLiteral("Legacy");
  // 5.6 is not among the available versions, which are just 8.1 here, so the applier has to report
  // it and must not switch.
  missingVersion.version = QStringLiteral("5.6");
  perform(MenuAction::togglePreset, PresetPayload{missingVersion});
  ASSERT_TRUE(pumpEventsUntil([this] { return !alerts->alerts().empty(); }));
  EXPECT_EQ(alerts->alerts()[0].title, localized("alert.php_switch_unavailable.title"));

  Preset missingExtension;
  missingExtension.name = QStringLiteral("Imaging");
  missingExtension.extensions.insert(QStringLiteral("imagick"), true);
  CapturedLog log(Log::Verbosity::warning);
  perform(MenuAction::togglePreset, PresetPayload{missingExtension});
  // The count runs over both presets together, as they share one environment.
  ASSERT_TRUE(pumpEventsUntil([&] { return presets->restarts.load() == 2; }));
  drain();
  EXPECT_TRUE(log.qText().contains(QStringLiteral("No ini file loads the extension imagick")));
  EXPECT_FALSE(php->isBusy.load());
  // Still the one alert from the missing version: an extension that no ini file loads is only
  // logged.
  EXPECT_EQ(alerts->alerts().size(), 1U);
}

TEST_F(MenuHandlerTest, TheRevertIsConfirmedAppliedAndConsumed) {
  perform(MenuAction::rollbackPreset);  // nothing to revert: nothing shown
  EXPECT_TRUE(alerts->alerts().empty());

  Preset revert;
  revert.name = PresetHelper::revertSnapshotName();
  revert.version = QStringLiteral("8.1");
  revert.configuration.insert(QStringLiteral("memory_limit"), QStringLiteral("128M"));
  PresetHelper::setRollbackPreset(revert);
  // The secondary button declines. The revert must then be neither applied nor used up, as the
  // checks after the drain show.
  alerts->answerWith({Role::secondary});
  perform(MenuAction::rollbackPreset);
  ASSERT_EQ(alerts->alerts().size(), 1U);
  EXPECT_EQ(alerts->alerts()[0].title, localized("alert.revert_description.title"));
  EXPECT_EQ(alerts->alerts()[0].subtitle,
            localized("alert.revert_description.subtitle", {revertDescription(revert)}));
  drain();
  EXPECT_TRUE(recorded().isEmpty());
  EXPECT_TRUE(PresetHelper::rollbackPreset().has_value());

  alerts->answerWith({Role::primary});
  perform(MenuAction::rollbackPreset);
  // The revert is cleared once the seam has returned true, so its absence tells that the applying
  // is over.
  ASSERT_TRUE(pumpEventsUntil([] { return !PresetHelper::rollbackPreset(); }));
  drain();
  EXPECT_EQ(recorded(), QStringList{QStringLiteral("apply ") + revert.name});
  // The rebuilt menu offers no revert.
  const MenuItem* entry = find(menu->tree(), MenuAction::rollbackPreset);
  EXPECT_EQ(entry, nullptr);
}

// version and anotherSwitchRuns set up the obstacle; reason is the part of the log message that
// must name it.
struct RefusedRevertCase {
  const char* name;
  const char* version;
  bool anotherSwitchRuns;
  const char* reason;
};

void PrintTo(const RefusedRevertCase& revertCase, std::ostream* out) {
  *out << revertCase.name;
}

class RefusedRevert : public MenuHandlerTest,
                      public testing::WithParamInterface<RefusedRevertCase> {};

// A confirmed revert that the applier refuses is not used up: it stays offered, and the log
// says why and that it is kept.
TEST_P(RefusedRevert, StaysOfferedAndSaysWhy) {
  const RefusedRevertCase& c = GetParam();
  const auto presets = std::make_shared<OneVersionPresetEnvironment>(*php);
  // With 8.2 available, the case of the other switch fails because of the claim alone and not
  // because its version is missing.
  presets->available = {QStringLiteral("8.2"), QStringLiteral("8.1")};
  std::atomic<int> rebuilds{0};
  MainMenuSeams given = seams();
  given.applyPreset = [presets](const Preset& preset) {
    return PresetApplier(presets).apply(preset);
  };
  // The rebuild that follows the refused attempt is the sign to wait for, as a refusal brings no
  // service call that could be counted.
  given.warningCount = [&rebuilds] {  // read once by every rebuild
    ++rebuilds;
    return 0;
  };
  menu = std::make_unique<MainMenu>(*php, Preferences::shared(), std::move(given),
                                    menu_outline::keyLocalizer());
  Preset revert;
  revert.name = PresetHelper::revertSnapshotName();
  revert.version = QString::fromLatin1(c.version);
  revert.configuration.insert(QStringLiteral("memory_limit"), QStringLiteral("128M"));
  PresetHelper::setRollbackPreset(revert);
  // Optional, so that only one case holds a claim; it then lasts to the end of the test and covers
  // the whole attempt.
  std::optional<PhpBusyClaim> otherSwitch;
  if (c.anotherSwitchRuns) {
    otherSwitch.emplace(*php);
    // A claim converts to true only when it was obtained; without this check the applier might
    // find nothing in its way.
    ASSERT_TRUE(*otherSwitch);
  }
  alerts->answerWith({Role::primary});
  CapturedLog log(Log::Verbosity::warning);

  perform(MenuAction::rollbackPreset);
  ASSERT_TRUE(pumpEventsUntil([&rebuilds] { return rebuilds.load() > 0; }));
  drain();
  const QString said = log.qText();

  // Compared by value, so a revert replaced by a snapshot of the failed attempt would be noticed
  // as well.
  EXPECT_EQ(PresetHelper::rollbackPreset(), revert) << "the revert the menu offers is gone";
  EXPECT_TRUE(said.contains(QString::fromLatin1(c.reason))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("it is still offered in the menu")))
      << said.toStdString();
}

// 5.6 is missing from the available 8.2 and 8.1. 8.2 is there but differs from the linked 8.1, so
// it needs a switch, and the claim held by the test prevents that.
INSTANTIATE_TEST_SUITE_P(
    Reasons, RefusedRevert,
    testing::Values(RefusedRevertCase{"versionGone", "5.6", false, "which is not installed"},
                    RefusedRevertCase{"anotherSwitchRuns", "8.2", true,
                                      "another switch or repair of the PHP versions is running"}),
    [](const testing::TestParamInfo<RefusedRevertCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(MenuHandlerTest, ThePresetHelpOpensTheFaqFromItsHelpButton) {
  // The third button is the help button; the recording opener takes the link, so no browser is
  // started.
  alerts->answerWith({Role::tertiary});
  perform(MenuAction::showPresetHelp);
  ASSERT_EQ(alerts->alerts().size(), 1U);
  EXPECT_EQ(alerts->alerts()[0].title, localized("preset_help_title"));
  EXPECT_TRUE(alerts->alerts()[0].tertiaryHasHelpStyle);
  EXPECT_EQ(opener->opened(), QList<QUrl>{Constants::faqUrl()});
}

TEST_F(MenuHandlerTest, ComposerAndTheValetRepairGoToTheirWindows) {
  perform(MenuAction::updateGlobalComposerDependencies);
  perform(MenuAction::fixMyValet);
  // Nothing is pumped, because both seams are called within perform. "composer notify" shows that
  // the menu asks for a notification at the end.
  EXPECT_EQ(recorded(), (QStringList{"composer notify", "fix my valet"}));
}

// failure matters only when the answer is primary, and runs stays true in the failing cases: it
// says that the repair was started, not that it worked.
struct PermissionCase {
  const char* name;
  Role answer;
  std::optional<HomebrewPermissionError::Kind> failure;
  bool runs;
  const char* closingAlert;  // null: none
};

void PrintTo(const PermissionCase& permissionCase, std::ostream* out) {
  *out << permissionCase.name;
}

class PermissionRepair : public MenuHandlerTest,
                         public testing::WithParamInterface<PermissionCase> {};

// The outcome is told once the installation was read again and the services reload started.
TEST_P(PermissionRepair, IsConfirmedRunAndReported) {
  const PermissionCase& c = GetParam();
  // Has to be set before the action is performed, as the repair may already run during the call.
  actions->permissionFailure = c.failure;
  alerts->answerWith({c.answer});
  perform(MenuAction::fixHomebrewPermissions);
  drain();

  QStringList titles;
  for (const BetterAlertContent& alert : alerts->alerts()) {
    titles << alert.title;
  }
  QStringList expected{localized("alert.fix_homebrew_permissions.title")};
  if (c.closingAlert) {
    expected << localized(QString::fromLatin1(c.closingAlert));
  }
  // The whole list is compared, so the question must come first, the outcome second, and a
  // cancelled repair may show no second alert.
  EXPECT_EQ(titles, expected);
  EXPECT_EQ(actions->calls().contains(QStringLiteral("fixHomebrewPermissions")), c.runs);
  // A started repair reads the installation again even when it fails; a cancelled one leaves it
  // alone.
  EXPECT_EQ(reads.load(), c.runs ? 1 : 0);
  EXPECT_FALSE(php->isBusy.load());
  // A cancelled repair sets no image at all.
  EXPECT_TRUE(!menu->iconState() || menu->iconState()->kind != StatusIconChoice::Kind::busyImage);
  if (c.runs) {
    EXPECT_TRUE(pumpEventsUntil([this] { return serviceReloads.load() == 1; }));
  }
}

// Each way of failing has its own text, so a refused prompt, a failed command and a missing
// elevation tool can be told apart by the user.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PermissionRepair,
    testing::Values(
        PermissionCase{.name = "cancelled",
                       .answer = Role::secondary,
                       .failure = std::nullopt,
                       .runs = false,
                       .closingAlert = nullptr},
        PermissionCase{.name = "done",
                       .answer = Role::primary,
                       .failure = std::nullopt,
                       .runs = true,
                       .closingAlert = "alert.fix_homebrew_permissions_done.title"},
        PermissionCase{
            .name = "promptRefused",
            .answer = Role::primary,
            .failure = HomebrewPermissionError::Kind::applescriptNilError,
            .runs = true,
            .closingAlert = "alert.errors.homebrew_permissions.applescript_returned_nil.title"},
        PermissionCase{.name = "aCommandFailed",
                       .answer = Role::primary,
                       .failure = HomebrewPermissionError::Kind::commandFailed,
                       .runs = true,
                       .closingAlert = "alert.errors.homebrew_permissions.command_failed.title"},
        PermissionCase{.name = "noElevationTool",
                       .answer = Role::primary,
                       .failure = HomebrewPermissionError::Kind::elevationToolMissing,
                       .runs = true,
                       .closingAlert = "alert.errors.homebrew_permissions.pkexec_missing.title"}),
    [](const testing::TestParamInfo<PermissionCase>& info) {
      return std::string(info.param.name);
    });

// Through the application's chores: the exact brew lines under either prefix, sudo on each.
class MenuServiceCommands : public MenuHandlerTest {
protected:
  // Takes the place of the recording actions, so a menu action now goes all the way to the active
  // shell. A test must install a RecordingShell before it performs anything, or the sudo lines
  // would go to whatever shell is active.
  ActiveMenuServiceActions::Override realActions{std::make_shared<ActionsMenuServiceActions>()};
};

TEST_F(MenuServiceCommands, RunTheirBrewLinesInOrder) {
  // Hides the fixture's php within this test: here it is the quoted name of the formula, as it
  // stands in the command line.
  const QString php = shellQuote(HomebrewFormula::php().name());
  for (const auto prefix : {Paths::HomebrewDir::opt, Paths::HomebrewDir::usr}) {
    const Paths::PrefixOverride machine(prefix);
    // A new shell for each prefix keeps the commands of the two passes apart; it has to be active
    // before the first action.
    const auto shell = std::make_shared<RecordingShell>();
    const ActiveShell::Override guard(shell);
    const QString sudo =
        QStringLiteral("sudo ") + Paths::text(prefix) + QStringLiteral("/bin/brew services ");
    // Performs one action and compares only the commands it added, from the index noted
    // beforehand. The drain before the comparison gives a surplus command the chance to show.
    const auto ran = [&](MenuAction action, const QStringList& lines) {
      SCOPED_TRACE(menuActionName(action).toStdString() + " " + Paths::text(prefix).toStdString());
      const qsizetype before = shell->commands().size();
      perform(action);
      ASSERT_TRUE(
          pumpEventsUntil([&] { return shell->commands().size() >= before + lines.size(); }));
      drain();
      EXPECT_EQ(shell->commands().mid(before), lines);
    };
    ran(MenuAction::restartPhpFpm, {sudo + "restart " + php});
    ran(MenuAction::restartNginx, {sudo + "restart 'nginx'"});
    ran(MenuAction::restartDnsMasq, {sudo + "restart 'dnsmasq'"});
    // The order is part of the check: dnsmasq is restarted before PHP and nginx, and when stopping
    // it goes last.
    ran(MenuAction::restartValetServices,
        {sudo + "restart 'dnsmasq'", sudo + "restart " + php, sudo + "restart 'nginx'"});
    ran(MenuAction::stopValetServices,
        {sudo + "stop " + php, sudo + "stop 'nginx'", sudo + "stop 'dnsmasq'"});
  }
  // Five actions run under each of two prefixes, but only four notifications come in all: two for
  // each pass, not one for each action.
  EXPECT_TRUE(pumpEventsUntil([this] { return poster->notifications().size() == 4; }));
}

}  // namespace

namespace {

// The application's seams: the window entries reach the windows the application installed.
TEST_F(MenuHandlerTest, TheApplicationsWindowEntriesOpenItsWindows) {
  const auto windows = std::make_shared<RecordingWindows>();
  const ActiveWindows::Override guard(windows);
  // With the application's defaults the seams no longer record anything themselves, so the calls
  // can be seen only at the installed RecordingWindows.
  menu =
      std::make_unique<MainMenu>(*php, Preferences::shared(), MainMenuSeams::applicationDefaults(),
                                 menu_outline::keyLocalizer());
  for (const MenuAction action : {MenuAction::openDomainList, MenuAction::openPrefs,
                                  MenuAction::openWarnings, MenuAction::showWelcomeTour}) {
    perform(action);
  }
  drain();
  // The names follow the order of the loop, so an entry wired to the wrong window shows up as a
  // change in the list.
  EXPECT_EQ(windows->calls(), (QStringList{"domainList", "preferences", "warnings", "onboarding"}));
  const MainMenuSeams& seams = menu->menuSeams();
  EXPECT_EQ(seams.warningCount(), 0);  // nothing evaluated yet
  seams.setHotkeyPaused(true);         // no hotkey registered: nothing to pause
  // Only tested for being set and not called, because a call would start the real work behind
  // them.
  EXPECT_TRUE(static_cast<bool>(seams.checkForUpdates));
  EXPECT_TRUE(static_cast<bool>(seams.reloadDomainData));
}

}  // namespace
