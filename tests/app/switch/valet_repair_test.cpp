/*
 * Runs ValetRepair with an environment of callbacks that read the fixture's fields and record what
 * they are asked to do. A test changes the versions or scripts the alert answers, then calls the
 * fixture's repair, which starts the repair and pumps the main thread until its future is ready.
 * As set up, 8.1 was linked before and 8.2 is linked afterwards, so the repair succeeds and has a
 * version to switch back to. The checks compare recorded events, shell commands, menu calls and
 * alerts, and look at the shared busy flag.
 */
#include "app/switch/valet_repair.h"

#include "app/ui_interfaces/url_opener.h"
#include "base/alerts/active_alert_presenter.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "base/text/constants.h"
#include "base/text/localization.h"
#include "php/php_busy_claim.h"
#include "php/php_env.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "support/captured_log.h"
#include "support/pump_events.h"
#include "support/recording_alert_presenter.h"
#include "support/recording_main_menu.h"
#include "support/recording_shell.h"
#include "support/recording_url_opener.h"

#include "support/recorded_events.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using Role = AlertButtonRole;

using Events = RecordedEvents;

// Switches nothing. It writes down the version along with the busy flag at that moment, so a test
// can tell that the flag was already set when the switch began.
class RecordingSwitcher : public PhpSwitcher {
public:
  explicit RecordingSwitcher(Events& events) : events(events) {}
  void performSwitch(const QString& version) override {
    events.add(QStringLiteral("switch ") + version +
               (PhpEnv::shared().isBusy ? QStringLiteral(" (busy)") : QStringLiteral(" (idle)")));
  }

private:
  // Not owned: the fixture's events must outlive the switcher, which the repair owns.
  Events& events;
};

class ValetRepairTest : public testing::Test {
protected:
  // The callbacks capture the fixture and read its fields when called, not when the environment is
  // built. The fixture must therefore outlive the repair.
  ValetRepair::Environment environment() {
    ValetRepair::Environment result;
    result.currentVersion = [this] { return previous; };
    result.aliasVersion = [] { return std::optional<QString>(QStringLiteral("8.2")); };
    result.availableVersions = [this] { return available; };
    result.makeSwitcher = [this]() -> std::unique_ptr<PhpSwitcher> {
      return std::make_unique<RecordingSwitcher>(events);
    };
    result.rereadActiveInstallation = [this] { events.add(QStringLiteral("re-read")); };
    result.linkedPhpFormula = [] { return HomebrewFormula(QStringLiteral("php"), true); };
    // Stands for the check after the switch: it holds when the version asked for equals `linked`.
    // With 8.2 asked for, the default passes and a `linked` of 8.1 fails.
    result.validateSwitch = [this](const QString& version) {
      events.add(QStringLiteral("validate ") + version);
      return linked == version;
    };
    // The number of alerts so far and the busy flag go into the text, so comparing one string also
    // checks when the call came.
    result.switchToPhpVersion = [this](const QString& version) {
      events.add(QStringLiteral("switch back to ") + version +
                 QStringLiteral(" after %1 alerts").arg(alerts->alerts().size()) +
                 (PhpEnv::shared().isBusy ? QStringLiteral(" (busy)") : QStringLiteral(" (idle)")));
    };
    return result;
  }

  // A failed ASSERT leaves only this function, not the test that called it, so the test's own
  // checks still run.
  void repair() {
    auto done = ValetRepair::make(environment())->fixMyValet();
    // Pumps events while waiting, because blocking on the future would stop the main thread from
    // handling what the repair sends there.
    ASSERT_TRUE(pumpEventsUntilReady(done));
    // Rethrows an exception stored in the future, so a repair that threw doesn't pass as a
    // finished one.
    done.get();
    // Handles what was still queued when the future became ready, so the checks see its effects
    // too.
    QCoreApplication::processEvents();
  }

  QStringList alertTitles() const {
    QStringList titles;
    for (const BetterAlertContent& alert : alerts->alerts()) {
      titles << alert.title;
    }
    return titles;
  }

  static QString text(const char* key) { return localized(QString::fromLatin1(key)); }
  static QString text(const char* key, const QString& value) {
    return localized(QString::fromLatin1(key), {value});
  }

  // The version linked before the repair, empty when there is none. It decides whether the closing
  // alert offers a way back.
  std::optional<QString> previous = QStringLiteral("8.1");
  QStringList available{QStringLiteral("8.3"), QStringLiteral("8.2"), QStringLiteral("8.1")};
  QString linked = QStringLiteral("8.2");
  Events events;
  std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
  std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();

private:
  // Fixes the brew path in the expected commands to /usr/local/bin/brew, whatever machine runs the
  // tests.
  Paths::PrefixOverride intel{Paths::HomebrewDir::usr};
  // The guards must stay below the doubles: members are made in order of declaration, so a guard
  // placed higher would receive a pointer that isn't set yet.
  ActiveAlertPresenter::Override alertGuard{alerts};
  ActiveMainMenu::Override menuGuard{menu};
  ActiveShell::Override shellGuard{shell};
  ActiveUrlOpener::Override openerGuard{opener};
};

TEST_F(ValetRepairTest, WithoutThePhpFormulaOnlyTellsSo) {
  // Leaves out 8.2, the version the php alias stands for here, though other versions remain
  // installed.
  available = {QStringLiteral("8.3"), QStringLiteral("8.1")};
  repair();
  EXPECT_EQ(alertTitles(), QStringList{text("alert.php_formula_missing.title")});
  EXPECT_TRUE(events.all().isEmpty());
  EXPECT_TRUE(shell->commands().isEmpty());
}

TEST_F(ValetRepairTest, CancellingTheConfirmationChangesNothing) {
  // Secondary declines the confirmation. Nothing may have been touched by then, so the menu and
  // the busy flag are checked as well as the shell.
  alerts->answerWith({Role::secondary});
  CapturedLog log;
  repair();
  EXPECT_TRUE(log.qText().contains(QStringLiteral("The user has chosen to abort Fix My Valet\n")));
  ASSERT_EQ(alerts->alerts().size(), 1U);
  EXPECT_EQ(alerts->alerts().front().subtitle, text("alert.fix_my_valet.info", "8.2"));
  EXPECT_TRUE(events.all().isEmpty());
  EXPECT_TRUE(shell->commands().isEmpty());
  EXPECT_TRUE(menu->calls().isEmpty());
  EXPECT_FALSE(PhpEnv::shared().isBusy);
}

TEST_F(ValetRepairTest, IsRefusedWhileASwitchOrRepairRuns) {
  // Holds the busy flag until the end of the test, as a running switch would.
  const PhpBusyClaim runningSwitch;
  CapturedLog log;
  repair();
  EXPECT_TRUE(log.qText().contains(QStringLiteral("Fix My Valet was not started")));
  EXPECT_TRUE(alerts->alerts().empty());
  EXPECT_TRUE(events.all().isEmpty());
  // The refused repair never held the claim, so it must leave the flag set for the one that does.
  EXPECT_TRUE(PhpEnv::shared().isBusy) << "the running switch's state was taken away";
}

TEST_F(ValetRepairTest, WithoutALinkedVersionDoesNothing) {
  previous.reset();
  repair();
  EXPECT_TRUE(alerts->alerts().empty());
  EXPECT_TRUE(events.all().isEmpty());
}

TEST_F(ValetRepairTest, SwitchesRestartsInOrderAndReportsAVersionThatWasAlreadyThere) {
  // The same version before and after leaves nothing to switch back to, so the closing alert has
  // just its OK button.
  previous = QStringLiteral("8.2");
  repair();

  // The order matters: the installation is read again before validation, which would otherwise
  // judge the state from before the switch.
  EXPECT_EQ(events.all(), (QStringList{QStringLiteral("switch 8.2 (busy)"),
                                       QStringLiteral("re-read"), QStringLiteral("validate 8.2")}));
  // The middle restart takes its name from linkedPhpFormula, here 'php'.
  EXPECT_EQ(shell->commands(),
            (QStringList{QStringLiteral("sudo /usr/local/bin/brew services restart 'dnsmasq'"),
                         QStringLiteral("sudo /usr/local/bin/brew services restart 'php'"),
                         QStringLiteral("sudo /usr/local/bin/brew services restart 'nginx'")}));
  EXPECT_EQ(menu->calls(),
            (QStringList{QStringLiteral("setBusyImage"), QStringLiteral("rebuildMenu"),
                         QStringLiteral("refreshIcon"), QStringLiteral("rebuildMenu")}));
  EXPECT_FALSE(PhpEnv::shared().isBusy);

  ASSERT_EQ(alertTitles(),
            (QStringList{text("alert.fix_my_valet.title"), text("alert.fix_my_valet_done.title")}));
  const BetterAlertContent& done = alerts->alerts().back();
  EXPECT_EQ(done.primary.text, text("generic.ok"));
  EXPECT_FALSE(done.shows(Role::secondary));
  EXPECT_FALSE(done.shows(Role::tertiary));
}

TEST_F(ValetRepairTest, OffersToSwitchBackAndDoesSoOnlyOnceTheAlertIsGone) {
  // The first answer confirms the repair, the second chooses to switch back.
  alerts->answerWith({Role::primary, Role::primary});
  repair();

  const BetterAlertContent& done = alerts->alerts().back();
  EXPECT_EQ(done.primary.text, text("alert.fix_my_valet_done.switch_back", "8.1"));
  EXPECT_EQ(done.secondary.text, text("alert.fix_my_valet_done.stay", "8.2"));
  EXPECT_TRUE(done.tertiaryHasHelpStyle);
  // The two alerts are the confirmation and the closing one. Idle shows that the repair gave up
  // its claim first; a switch started under it would find the flag still set.
  EXPECT_EQ(events.all().last(), QStringLiteral("switch back to 8.1 after 2 alerts (idle)"));
}

TEST_F(ValetRepairTest, TheHelpButtonOpensTheFaqAndLeavesTheAlertUp) {
  // Three answers serve two alerts: the help button doesn't close the closing alert, so the third
  // answer goes to that same alert and chooses to stay.
  alerts->answerWith({Role::primary, Role::tertiary, Role::secondary});
  repair();

  EXPECT_EQ(opener->opened(), QList<QUrl>{Constants::faqUrl()});
  EXPECT_EQ(alerts->alerts().size(), 2U);
  EXPECT_FALSE(events.all().last().startsWith(QStringLiteral("switch back")));
}

TEST_F(ValetRepairTest, AVersionThatDidNotTakeShowsTheSwitchFailedAlert) {
  // The switch to 8.2 leaves 8.1 linked, so validation fails and the failure alert takes the place
  // of the closing one.
  linked = QStringLiteral("8.1");
  alerts->answerWith({Role::primary, Role::secondary});
  repair();

  ASSERT_EQ(alertTitles(), (QStringList{text("alert.fix_my_valet.title"),
                                        text("alert.php_switch_failed.title", "8.2")}));
  EXPECT_EQ(alerts->alerts().back().subtitle, text("alert.php_switch_failed.info", "8.2"));
  // With validation as the last event, no switch back was made after the failure.
  EXPECT_EQ(events.all().last(), QStringLiteral("validate 8.2"));
}

TEST_F(ValetRepairTest, ConfirmingTheSwitchFailedAlertOffersTheRepairAgain) {
  linked = QStringLiteral("8.1");
  // Repair, then the failed alert's repair, whose confirmation is declined.
  alerts->answerWith({Role::primary, Role::primary, Role::secondary});
  repair();

  EXPECT_EQ(alertTitles(), (QStringList{text("alert.fix_my_valet.title"),
                                        text("alert.php_switch_failed.title", "8.2"),
                                        text("alert.fix_my_valet.title")}));
  // The second repair could only show its confirmation because the first had released the flag;
  // otherwise it would have been refused without an alert.
  EXPECT_FALSE(PhpEnv::shared().isBusy);
}

TEST(ValetRepairRestarts, NameThePrefixOfTheMachine) {
  for (const auto prefix : {Paths::HomebrewDir::opt, Paths::HomebrewDir::usr}) {
    const Paths::PrefixOverride machine(prefix);
    // A new shell for each prefix, so the commands of the first round don't show up in the second.
    const auto shell = std::make_shared<RecordingShell>();
    const ActiveShell::Override guard(shell);
    ValetRepair::restartValetServices(HomebrewFormula(QStringLiteral("php@8.1"), true));
    const QString brew = Paths::text(prefix) + QStringLiteral("/bin/brew");
    EXPECT_EQ(shell->commands(),
              (QStringList{
                  QStringLiteral("sudo ") + brew + QStringLiteral(" services restart 'dnsmasq'"),
                  QStringLiteral("sudo ") + brew + QStringLiteral(" services restart 'php@8.1'"),
                  QStringLiteral("sudo ") + brew + QStringLiteral(" services restart 'nginx'")}));
  }
}

}  // namespace
