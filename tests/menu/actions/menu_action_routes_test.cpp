/*
 * Performs menu entries through the dispatcher and checks which chores, notifications, windows and
 * alerts come of them. The fixture builds the menu once, and each test then looks up the node by
 * its action, so both the entry in the tree and its route are covered. Work finishes later than
 * the call that starts it, so the tests pump events until a result has arrived and often drain the
 * queue before comparing, which would bring a surplus call to light. The chores go to a recording
 * double shared by the whole test, whose list keeps growing until the test ends.
 */
#include "menu/main_menu_fixture.h"

#include "base/alerts/active_alert_presenter.h"
#include "base/notifications/active_notification_poster.h"
#include "base/paths.h"
#include "base/text/localization.h"
#include "support/captured_log.h"
#include "support/recording_alert_presenter.h"
#include "support/recording_notification_poster.h"
#include "valet/valet.h"

namespace {

// Each test takes the node of its action from the built menu and performs it with its payload,
// as a click would.
class MenuActionDispatch : public MainMenuTest {
protected:
  // The tree has to exist before perform() can search it. The ASSERT stops a test here if no menu
  // was built, before its body runs.
  void SetUp() override {
    menu = make();
    menu->rebuildMenu();
    drain();
    ASSERT_NE(menu->menu(), nullptr);
  }

  void perform(MenuAction action) {
    const MenuItem* node = find(menu->tree(), action);
    // Leaves only this helper when the entry is missing. The calling test goes on and will usually
    // fail again at its own wait.
    ASSERT_NE(node, nullptr) << menuActionName(action).toStdString();
    menu->dispatcher().perform(*node);
  }

  // Waits for at least this many calls and does not rule out more. Tests that need the exact
  // number compare the whole list afterwards.
  bool recorded(int count) {
    return pumpEventsUntil([this, count] { return actions->calls().size() >= count; });
  }

  std::shared_ptr<RecordingNotificationPoster> poster =
      std::make_shared<RecordingNotificationPoster>();
  // Takes the poster declared above it, so the order of the two members matters.
  ActiveNotificationPoster::Override posterGuard{poster};
};

struct ChoreCase {
  const char* name;
  MenuAction action;
  QStringList calls;
};

// GoogleTest finds this function by its name and argument type, and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const ChoreCase& choreCase, std::ostream* out) {
  *out << choreCase.name;
}

class MenuChore : public MenuActionDispatch, public testing::WithParamInterface<ChoreCase> {};

// "~" in an expected call stands for the home folder.
TEST_P(MenuChore, RunsExactlyItsChores) {
  perform(GetParam().action);
  ASSERT_TRUE(recorded(static_cast<int>(GetParam().calls.size())));
  // The wait ends as soon as the expected number is reached. Draining lets any further call come
  // in, so that the comparison below would notice it.
  drain();
  QStringList expected = GetParam().calls;
  expected.replaceInStrings(QStringLiteral("~"), Paths::homePath());
  EXPECT_EQ(actions->calls(), expected);
  // A single chore stays silent; the tests further down cover the actions that do post a
  // notification.
  EXPECT_TRUE(poster->notifications().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, MenuChore,
    testing::Values(
        ChoreCase{"restartPhpFpm", MenuAction::restartPhpFpm, {"restartPhpFpm"}},
        ChoreCase{"restartNginx", MenuAction::restartNginx, {"restartNginx"}},
        ChoreCase{"restartDnsMasq", MenuAction::restartDnsMasq, {"restartDnsmasq"}},
        ChoreCase{"valetConfig", MenuAction::openValetConfigFolder, {"revealFile ~/.config/valet"}},
        ChoreCase{"corvaneConfig",
                  MenuAction::openCorvaneConfigurationFile,
                  {"revealFile ~/.config/corvane"}},
        ChoreCase{"composerFolder",
                  MenuAction::openGlobalComposerFolder,
                  {"revealFile ~/.composer/composer.json"}},
        ChoreCase{"activeConfig", MenuAction::openActiveConfigFolder, {"revealPhpIni 8.1"}}),
    [](const testing::TestParamInfo<ChoreCase>& info) { return std::string(info.param.name); });

// A broken installation has no php.ini of its own to show: its entry reveals PHP's
// configuration folder instead.
TEST_F(MenuActionDispatch, TheConfigurationEntryOfABrokenInstallationRevealsTheFolder) {
  // The first text is a warning in place of a version and the second is empty, so neither yields a
  // version and both fall back to the folder. From 8.1.27 only major and minor are kept, giving
  // "revealPhpIni 8.1".
  const struct {
    const char* phpConfig;
    const char* reveals;
  } cases[] = {
      {"PHP Warning:  Unable to load dynamic library 'intl'", "revealPhpConfigFolder"},
      {"", "revealPhpConfigFolder"},
      {"8.1.27", "revealPhpIni 8.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phpConfig);
    environment.setLinkedVersion(QString::fromLatin1(c.phpConfig));
    // Made anew for each case, after the version text is set, so that it does not carry over the
    // state of the case before.
    php->setCurrentInstall(std::make_shared<const ActivePhpInstallation>());
    // The recorder is not cleared between cases, so only the calls added from this position on
    // belong to the current one.
    const qsizetype before = actions->calls().size();
    perform(MenuAction::openActiveConfigFolder);
    drain();
    EXPECT_EQ(actions->calls().mid(before), QStringList{QString::fromLatin1(c.reveals)});
  }
}

TEST_F(MenuActionDispatch, RestartingTheValetServicesRestartsAllThreeThenNotifies) {
  perform(MenuAction::restartValetServices);
  // Waiting for the notification rather than for the calls proves the order: once it is posted,
  // all three restarts must already be in the list.
  ASSERT_TRUE(pumpEventsUntil([this] { return poster->notifications().size() == 1; }));
  EXPECT_EQ(actions->calls(), (QStringList{"restartDnsmasq", "restartPhpFpm", "restartNginx"}));
  EXPECT_EQ(poster->notifications()[0].title, localized("notification.services_restarted"));
  EXPECT_EQ(poster->notifications()[0].body, localized("notification.services_restarted_desc"));
}

TEST_F(MenuActionDispatch, StoppingTheServicesNotifiesOnlyWhileThatIsWanted) {
  perform(MenuAction::stopValetServices);
  ASSERT_TRUE(pumpEventsUntil([this] { return poster->notifications().size() == 1; }));
  EXPECT_EQ(poster->notifications()[0].title, localized("notification.services_stopped"));

  // Stays in force to the end of the test and covers both actions below, the stop and the restart.
  const ScopedPreference quiet(PreferenceName::notifyAboutServices, false);
  perform(MenuAction::stopValetServices);
  perform(MenuAction::restartValetServices);
  // The count includes the first stop, as the recorder was never cleared. Three of the calls come
  // from the restart.
  ASSERT_TRUE(recorded(5));
  drain();
  // Still the one notification from before the preference was switched off.
  EXPECT_EQ(poster->notifications().size(), 1U);
}

TEST_F(MenuActionDispatch, ThePhpInfoPageIsMadeInTheBackgroundThenOpened) {
  // Gives the icon a known state first, so that the last check can tell that it came back after
  // the work was done.
  menu->refreshIcon();
  drain();
  ASSERT_EQ(menu->iconState()->kind, StatusIconChoice::Kind::textWithLogo)
      << menu->iconState()->text.toStdString();
  perform(MenuAction::openPhpInfo);
  ASSERT_TRUE(recorded(2));
  drain();
  EXPECT_EQ(actions->calls(),
            (QStringList{"createPhpInfoPage", "openUrl file:///tmp/corvane-x/phpinfo.html"}));
  EXPECT_EQ(menu->iconState()->kind, StatusIconChoice::Kind::textWithLogo);  // the busy image went
}

TEST_F(MenuActionDispatch, WindowEntriesReachTheirSeams) {
  perform(MenuAction::openWarnings);
  EXPECT_EQ(warningWindows, 1);
  // Passes simply by not crashing and not throwing.
  perform(MenuAction::openPrefs);  // no seam given: nothing happens
}

// Valet 4 cannot serve 7.0 and 5.6: the alert lists both, newest first, one a line, and has one
// button.
TEST_F(MenuActionDispatch, TheUnsupportedVersionsAlertListsThemFromTheQueue) {
  // The versions are listed unsorted on purpose of the check below: 5.6 stands before 7.0 here but
  // must come after it in the result.
  environment.shell->setExpectation(
      QStringLiteral("ls /usr/local/opt | grep php@"),
      {{FakeShellOutput{0, QStringLiteral("php@8.1\nphp@5.6\nphp@7.0")}}});
  for (const char* version : {"8.1", "5.6", "7.0"}) {
    environment.addFile(QStringLiteral("/usr/local/opt/php@%1/bin/php").arg(version));
  }
  Valet valet;
  valet.setVersion(VersionNumber{4, 0, 0});
  php->detectPhpVersions(valet);
  // The helper script of the usable version is written in a job of its own.
  const QString script =
      TestableFileSystem::defaultHomeDirectory() + QStringLiteral("/.config/corvane/bin/cv81");
  // Waits for that job to finish so that it cannot run into the alert checks. The name cv81 is the
  // version 8.1 without its dot.
  ASSERT_TRUE(pumpEventsUntil([&] { return environment.files->isExecutableFile(script); }));
  ASSERT_EQ(php->incompatiblePhpVersions(), (QStringList{"7.0", "5.6"}));

  const auto alerts = std::make_shared<RecordingAlertPresenter>();
  const ActiveAlertPresenter::Override guard(alerts);
  menu->showIncompatiblePhpVersionsAlert();
  // The call only queues the alert, so nothing may be shown until the event queue has been worked
  // off.
  EXPECT_TRUE(alerts->alerts().empty());
  drain();
  ASSERT_EQ(alerts->alerts().size(), 1U);
  const BetterAlertContent& alert = alerts->alerts()[0];
  EXPECT_EQ(alert.title, localized("startup.unsupported_versions_explanation.title"));
  EXPECT_EQ(alert.subtitle, localized("startup.unsupported_versions_explanation.subtitle",
                                      {QStringLiteral("• PHP 7.0\n• PHP 5.6")}));
  EXPECT_EQ(alert.description, localized("startup.unsupported_versions_explanation.desc"));
  EXPECT_EQ(alert.primary.text, localized("generic.ok"));
  EXPECT_FALSE(alert.shows(AlertButtonRole::secondary));
  EXPECT_FALSE(alert.shows(AlertButtonRole::tertiary));
}

TEST_F(MenuActionDispatch, TheEngineRestartsThroughTheServiceActions) {
  // Goes through the interface and not the menu's own type, so the calls take the same road as
  // those of code that knows only the protocol.
  MainMenuProtocol& protocol = *menu;
  protocol.restartPhpFpm();
  protocol.restartNginx();
  ASSERT_TRUE(recorded(2));
  // Only the presence of both calls is checked; their order is left open.
  EXPECT_TRUE(actions->calls().contains(QStringLiteral("restartPhpFpm")));
  EXPECT_TRUE(actions->calls().contains(QStringLiteral("restartNginx")));
}

}  // namespace
