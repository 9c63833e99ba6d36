// The status menu's global switch against the fake Homebrew: only where the menu is built.
#ifdef CORVANE_E2E_WITH_UI

#include "end_to_end_test.h"
#include "startup_reading.h"

#include "base/alerts/active_alert_presenter.h"
#include "base/notifications/active_notification_poster.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/in_memory_user_defaults.h"
#include "base/settings/preferences.h"
#include "base/text/localization.h"
#include "menu/main_menu.h"
#include "php/active_php_installation.h"
#include "php/internal_switcher.h"
#include "php/php_env.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "support/captured_log.h"
#include "support/pump_events.h"
#include "support/recording_alert_presenter.h"
#include "support/recording_notification_poster.h"
#include "valet/valet.h"

#include <QFile>

namespace {

using Role = AlertButtonRole;

// A menu over a PHP environment of the test's own, read as the start-up reads the shared one;
// the switch is the engine's, on the fake prefix.
class MenuSwitchEndToEndTest : public EndToEndTest {
protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    // A skip in the base SetUp only returns from that function, so without this check the rest
    // would run without its environment.
    if (IsSkipped()) {
      return;
    }
    // Fills both objects before the menu is built over `php` and before the switch step reads
    // them.
    readAsAtStartUp(valet, php);
    ASSERT_TRUE(php.availablePhpVersions().contains(QStringLiteral("8.1")));
    // Drops the calls recorded so far, so a test sees only the commands of its own switch.
    FakeHomebrew::clearCalls();

    MainMenuSeams seams;
    seams.readActiveInstallation = [] { return std::make_shared<const ActivePhpInstallation>(); };
    // The environment is put together when a switch runs, not here, so it holds the versions and
    // alias known at that time. The lambda reaches them through `this`, as do the counters below.
    seams.switchSteps.performSwitch = [this](const QString& version) {
      InternalSwitcher(SwitchEnvironment{php.availablePhpVersions(),
                                         php.phpAliasVersion(),
                                         valet.hasFeature(Valet::FeatureFlag::isolatedSites),
                                         {}})
          .performSwitch(version);
    };
    seams.switchSteps.restartWatchers = [] {};
    seams.checkPhpFpm = [this] { ++phpFpmChecks; };
    seams.fixMyValet = [this](std::function<void(const QString&)>) { ++repairs; };
    menu = std::make_unique<MainMenu>(php, Preferences::shared(), std::move(seams));
  }

  void TearDown() override {
    // A test that stopped at a failed assertion can leave a switch running. Its steps use the
    // fixture's members, so it has to end before the menu is destroyed.
    pumpEventsUntil([this] { return !php.isBusy.load(); });
    // The platform check after a validated switch runs the fake valet; let it end.
    pumpEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    menu.reset();
    EndToEndTest::TearDown();
  }

  void switchTo(const QString& version) {
    menu->dispatcher().perform(MenuAction::switchToPhpVersion, PhpVersionPayload{version});
  }

  QStringList alertTitles() const {
    QStringList titles;
    for (const BetterAlertContent& alert : alerts->alerts()) {
      titles << alert.title;
    }
    return titles;
  }

  // Declared before `menu`, which is built over it, so that it is destroyed after the menu.
  PhpEnv php;
  Valet valet;
  std::unique_ptr<MainMenu> menu;
  // This and `repairs` are raised by the seams and double as the signals the tests wait for: a
  // completed switch or an accepted repair.
  int phpFpmChecks = 0;
  int repairs = 0;
  std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
  std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
  std::shared_ptr<RecordingNotificationPoster> poster =
      std::make_shared<RecordingNotificationPoster>();

private:
  // Members are initialised in order of declaration, so the guards must stay below the recorders
  // they are given. They are thereby in place before SetUp builds the menu.
  ActiveUserDefaults::Override defaultsGuard{defaults};
  ActiveAlertPresenter::Override alertGuard{alerts};
  ActiveNotificationPoster::Override posterGuard{poster};
  ActiveMainMenu::Override menuGuard{std::make_shared<DetachedMainMenu>()};
};

TEST_F(MenuSwitchEndToEndTest, LinksValidatesAndAnnouncesTheChosenVersion) {
  ASSERT_EQ(FakeHomebrew::linkedVersion(), QStringLiteral("8.2"));
  switchTo(QStringLiteral("8.1"));
  {
    // The log is captured around the second request only, which must be refused with a warning and
    // not queued.
    CapturedLog log(Log::Verbosity::warning);
    switchTo(QStringLiteral("8.3"));  // while the first one runs
    EXPECT_TRUE(log.qText().contains(QStringLiteral("[W] Not switching to PHP 8.3")));
  }
  EXPECT_TRUE(php.isBusy.load());
  // The FPM check serves as the end of the switch: the link, the stored version, the notification
  // and the cleared busy flag are all expected by then.
  ASSERT_TRUE(pumpEventsUntil([this] { return phpFpmChecks == 1; }));

  EXPECT_EQ(FakeHomebrew::linkedVersion(), QStringLiteral("8.1"));
  // Comparing the whole list also shows that the refused 8.3 was never linked.
  EXPECT_EQ(FakeHomebrew::callTexts().filter(QStringLiteral("brew link")),
            QStringList{QStringLiteral("brew link php@8.1 --overwrite --force")});
  EXPECT_EQ(defaults->storedValues().value(PreferenceKey::lastGlobalPhpVersion),
            QStringLiteral("8.1"));
  // Fatal, because the next check indexes the first notification.
  ASSERT_EQ(poster->notifications().size(), 1U);
  EXPECT_EQ(poster->notifications()[0].title,
            localized(QStringLiteral("notification.version_changed_title"), {"8.1"}));
  EXPECT_FALSE(php.isBusy.load());
  EXPECT_TRUE(alerts->alerts().empty());
}

TEST_F(MenuSwitchEndToEndTest, AVersionThatAnswersGarbageIsReportedAndOffersTheRepair) {
  const QString phpConfig =
      FakeHomebrew::kegPath(QStringLiteral("8.1")) + QStringLiteral("/bin/php-config");
  // Puts a script in place of the version's php-config that prints no version, so the link can
  // succeed while the validation after it fails.
  FakeHomebrew::writeBytes(phpConfig, "#!/bin/sh\necho 'Segmentation fault \\377'\n");
  // The execute bits are needed for the script to run as a command.
  QFile::setPermissions(phpConfig, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadOther | QFile::ExeOther);
  // Set before the switch starts, as the alert comes up in the course of it. The primary button
  // leads to fixMyValet, which raises `repairs`.
  alerts->answerWith({Role::primary});
  switchTo(QStringLiteral("8.1"));
  ASSERT_TRUE(pumpEventsUntil([this] { return repairs == 1; }));

  EXPECT_EQ(alertTitles(),
            QStringList{localized(QStringLiteral("alert.php_switch_failed.title"), {"8.1"})});
  EXPECT_TRUE(poster->notifications().empty());
  // A failed switch must not be remembered as the last global version.
  EXPECT_FALSE(defaults->storedValues().contains(PreferenceKey::lastGlobalPhpVersion));
  EXPECT_FALSE(php.isBusy.load());
  EXPECT_EQ(phpFpmChecks, 0);
}

}  // namespace

#endif
