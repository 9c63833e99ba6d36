/*
 * Runs the Valet repair from its first alert to its last against a fake Homebrew, once with
 * success and once with a PHP that cannot be read afterwards. The fixture owns the PHP state and
 * hands the repair callbacks over it, so each step sees what the step before it left behind. Alert
 * answers are queued before the repair starts, since it runs to its end inside one wait. The tests
 * then compare the recorded commands, alerts and stored preferences.
 */
#include "end_to_end_test.h"
#include "startup_reading.h"

#include "app/switch/valet_repair.h"
#include "base/alerts/active_alert_presenter.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/in_memory_user_defaults.h"
#include "base/settings/preferences.h"
#include "base/text/localization.h"
#include "php/active_php_installation.h"
#include "php/internal_switcher.h"
#include "php/php_alias_version.h"
#include "php/php_env.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "support/pump_events.h"
#include "support/recording_alert_presenter.h"
#include "valet/valet.h"

#include <QFile>

namespace {

using Role = AlertButtonRole;

// The repair against the fake Homebrew, with a PHP environment of the test's own that is read
// as the application reads the shared one at start-up.
class ValetRepairEndToEndTest : public EndToEndTest {
protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    // A skip in the base set-up returns only from that function, so it has to be checked again
    // here.
    if (IsSkipped()) {
      return;
    }
    readAsAtStartUp(valet, php);
    // Both tests count on the plain formula standing for 8.3.
    ASSERT_EQ(php.phpAliasVersion(), QStringLiteral("8.3"));
    // Drops the calls made by the start-up reading, so that the list holds only what the repair
    // runs.
    FakeHomebrew::clearCalls();
  }

  // Pumps events until the repair is done, so its callbacks into this fixture run while the
  // fixture is alive. A failed assertion here ends only this helper, not the calling test.
  void repair() {
    auto done = ValetRepair::make(environment())->fixMyValet();
    ASSERT_TRUE(pumpEventsUntilReady(done));
  }

  // The callbacks capture the fixture and read `php` when called, not when the environment is
  // built, so they follow the link as it changes.
  ValetRepair::Environment environment() {
    ValetRepair::Environment result;
    result.currentVersion = [this]() -> std::optional<QString> {
      const auto& version = php.currentInstall()->version();
      return version ? std::optional(version->shortText()) : std::nullopt;
    };
    result.aliasVersion = [this] { return php.phpAliasVersion(); };
    result.availableVersions = [this] { return php.availablePhpVersions(); };
    result.makeSwitcher = [this]() -> std::unique_ptr<PhpSwitcher> {
      return std::make_unique<InternalSwitcher>(
          SwitchEnvironment{php.availablePhpVersions(),
                            php.phpAliasVersion(),
                            valet.hasFeature(Valet::FeatureFlag::isolatedSites),
                            {}});
    };
    // Replaces the installation that the current version and the linked formula are taken from;
    // without this both would still answer for the old link.
    result.rereadActiveInstallation = [this] {
      php.setCurrentInstall(std::make_shared<const ActivePhpInstallation>());
    };
    // An unreadable version falls back to the plain formula's name.
    result.linkedPhpFormula = [this] {
      const auto& version = php.currentInstall()->version();
      return HomebrewFormula(
          version ? phpFormulaName(version->shortText(), php.phpAliasVersion()) : "php", true);
    };
    result.validateSwitch = [this](const QString& version) { return php.validateSwitch(version); };
    return result;
  }

  QStringList alertTitles() const {
    QStringList titles;
    for (const BetterAlertContent& alert : alerts->alerts()) {
      titles << alert.title;
    }
    return titles;
  }

  PhpEnv php;
  Valet valet;
  std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
  std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();

private:
  // The guards take the objects declared above, so they must stay below them. Members are
  // destroyed in reverse order, which lifts the overrides first.
  ActiveUserDefaults::Override defaultsGuard{defaults};
  ActiveAlertPresenter::Override alertGuard{alerts};
  ActiveMainMenu::Override menuGuard{std::make_shared<DetachedMainMenu>()};
};

TEST_F(ValetRepairEndToEndTest, LinksThePlainFormulasVersionAndRestartsValetsServices) {
  // The link starts at 8.2 while the plain formula is 8.3, so the repair has something to change.
  ASSERT_EQ(FakeHomebrew::linkedVersion(), QStringLiteral("8.2"));
  // The first answer starts the repair; the second declines the offer to switch back, which would
  // undo the 8.3 link checked below.
  alerts->answerWith({Role::primary, Role::secondary});
  repair();

  EXPECT_EQ(FakeHomebrew::linkedVersion(), QStringLiteral("8.3"));
  const QStringList calls = FakeHomebrew::callTexts();
  EXPECT_TRUE(calls.contains(QStringLiteral("brew link php --overwrite --force")));
  // Compares the last three calls in order, so nothing may run after the nginx restart.
  EXPECT_EQ(calls.mid(calls.size() - 3),
            (QStringList{QStringLiteral("sudo brew services restart dnsmasq"),
                         QStringLiteral("sudo brew services restart php"),
                         QStringLiteral("sudo brew services restart nginx")}));
  EXPECT_EQ(alertTitles(),
            (QStringList{localized(QStringLiteral("alert.fix_my_valet.title")),
                         localized(QStringLiteral("alert.fix_my_valet_done.title"))}));
  EXPECT_EQ(alerts->alerts().back().primary.text,
            localized(QStringLiteral("alert.fix_my_valet_done.switch_back"), {"8.2"}));
  EXPECT_EQ(defaults->storedValues().value(PreferenceKey::lastGlobalPhpVersion),
            QStringLiteral("8.3"));
}

TEST_F(ValetRepairEndToEndTest, AVersionThatCannotBeReadAfterwardsIsReportedAsNotTaken) {
  // After the link, the plain formula's php-config answers nonsense.
  FakeHomebrew::writeBytes(
      FakeHomebrew::kegPath(QStringLiteral("8.3")) + QStringLiteral("/bin/php-config"),
      "#!/bin/sh\necho 'Segmentation fault \\377'\n");
  // The script must be executable, so that its output is what fails and not its start.
  QFile::setPermissions(
      FakeHomebrew::kegPath(QStringLiteral("8.3")) + QStringLiteral("/bin/php-config"),
      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
  alerts->answerWith({Role::primary, Role::secondary});
  repair();

  EXPECT_EQ(alertTitles(),
            (QStringList{localized(QStringLiteral("alert.fix_my_valet.title")),
                         localized(QStringLiteral("alert.php_switch_failed.title"), {"8.3"})}));
  // The key must be absent altogether: a version that could not be confirmed is not remembered.
  EXPECT_FALSE(defaults->storedValues().contains(PreferenceKey::lastGlobalPhpVersion));
}

}  // namespace
