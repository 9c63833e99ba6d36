/*
 * Drives version switches through a real MainMenu and checks what the user and the rest of the
 * application see of them. A switch starts from a menu item (choose) or from outside
 * (switchIfAvailable); the seams write each step into `events`, and the step that would call
 * Homebrew can be held at `gate`. Tests wait with settled() for a late event, then compare events,
 * alerts, notifications, stored preferences and the icon. The busy state of PhpEnv is the shared
 * claim that keeps two switches apart: a menu choice made during it is refused, whereas a request
 * from outside waits.
 */
#include "menu/main_menu_fixture.h"

#include "app/switch/php_switch_protocol.h"
#include "app/usage/stats.h"
#include "base/alerts/active_alert_presenter.h"
#include "base/notifications/active_notification_poster.h"
#include "base/text/localization.h"
#include "php/php_busy_claim.h"
#include "support/captured_log.h"
#include "support/gate.h"
#include "support/recorded_events.h"
#include "support/recording_alert_presenter.h"
#include "support/recording_notification_poster.h"
#include "valet/valet.h"

#include <condition_variable>
#include <future>

namespace {

using Role = AlertButtonRole;

using Events = RecordedEvents;

// A menu over 8.1.27 with 8.3, 8.2 and 8.1 "installed"; the switch's machine steps record, and
// the linked version after a switch is whatever the test set `linkedAfterSwitch` to.
class MenuSwitchTest : public MainMenuTest {
protected:
  // The versions must be detected before the menu is built and rebuilt, since choose() looks for
  // their items in the installed tree.
  void SetUp() override {
    installVersions({"8.3", "8.2", "8.1"});
    environment.addFile(QStringLiteral("/usr/local/etc/php/8.2/php.ini"));
    menu = std::make_unique<MainMenu>(*php, Preferences::shared(), switchSeams(),
                                      menu_outline::keyLocalizer());
    menu->rebuildMenu();
    drain();
  }

  ~MenuSwitchTest() override {
    // A switch held at the gate would never end, so the gate opens first. The wait then lets the
    // machine steps finish while the events and the gate they use still exist.
    gate.open();
    pumpEventsUntil([this] { return !php->isBusy.load(); });
  }

  void installVersions(const QStringList& versions) {
    environment.shell->setExpectation(
        QStringLiteral("ls /usr/local/opt | grep php@"),
        {{FakeShellOutput{0, QStringLiteral("php@") + versions.join(QStringLiteral("\nphp@"))}}});
    for (const QString& version : versions) {
      environment.addFile(QStringLiteral("/usr/local/opt/php@") + version +
                          QStringLiteral("/bin/php"));
    }
    Valet valet;
    valet.setVersion(VersionNumber{4, 0, 0});
    php->detectPhpVersions(valet);
    // The helper scripts are written in jobs of their own.
    for (const QString& version : versions) {
      // Version 8.3 has the script cv83. The dot is removed from a copy because the loop variable
      // is const.
      const QString script = TestableFileSystem::defaultHomeDirectory() +
                             QStringLiteral("/.config/corvane/bin/cv") +
                             QString(version).remove('.');
      ASSERT_TRUE(pumpEventsUntil([&] { return environment.files->isExecutableFile(script); }));
    }
    // Compares the order too, so the list given must already be in the order that detection
    // yields.
    ASSERT_EQ(php->availablePhpVersions(), versions);
  }

  MainMenuSeams switchSeams() {
    // Starts from the fixture's seams and replaces the reading of the installation, so `reads` and
    // `steps` stay untouched in these tests and `events` tells the story instead.
    MainMenuSeams given = seams();
    // Evaluated at each call. The seams hold it by copy because this local is gone once the
    // function returns.
    const auto busy = [this] {
      return php->isBusy.load() ? QStringLiteral(" (busy)") : QStringLiteral(" (idle)");
    };
    given.readActiveInstallation = [this, busy] {
      events.add(QStringLiteral("read") + busy());
      return std::make_shared<const ActivePhpInstallation>();
    };
    given.switchSteps.performSwitch = [this, busy](const QString& version) {
      // Recorded before the gate, so a test can see that a held switch has begun. The linked
      // version changes only after the gate lets it through.
      events.add(QStringLiteral("switch ") + version + busy());
      gate.pass();
      environment.setLinkedVersion(linkedAfterSwitch);
    };
    given.switchSteps.restartWatchers = [this] { events.add(QStringLiteral("watchers")); };
    given.reloadDomainData = [this, busy] { events.add(QStringLiteral("domains") + busy()); };
    given.hasPlatformIssues = [this] {
      events.add(QStringLiteral("platform check"));
      // Reports issues once: the first check takes the flag and clears it, and the next one finds
      // false.
      return platformIssues.exchange(false);
    };
    given.checkPhpFpm = [this] { events.add(QStringLiteral("php-fpm check")); };
    given.updateGlobalComposer = [this](bool notify, std::function<void(bool)> done) {
      events.add(QStringLiteral("composer") + (notify ? QStringLiteral(" notify") : QString()));
      // Kept rather than called, so the test decides when Composer ends and how. The returned flag
      // tells the caller whether Composer was found at all.
      composerDone = std::move(done);
      return composerFound;
    };
    given.fixMyValet = [this](std::function<void(const QString&)>) {
      events.add(QStringLiteral("fix my valet"));
    };
    given.quit = [this] { events.add(QStringLiteral("quit")); };
    return given;
  }

  // Performs the item as the menu would. It looks at the top level of the tree only, and the last
  // matching item would win. A failed ASSERT here leaves this helper but not the test that called
  // it.
  void choose(const QString& version) {
    const MenuItem* item = nullptr;
    for (const MenuItem& entry : menu->tree()) {
      if (entry.payload == MenuPayload(PhpVersionPayload{version})) {
        item = &entry;
      }
    }
    ASSERT_NE(item, nullptr) << version.toStdString();
    ASSERT_EQ(item->action, MenuAction::switchToPhpVersion);
    menu->dispatcher().perform(*item);
  }

  // Until the completion's last main-thread step has run.
  bool settled(const QString& lastEvent) {
    // Events are kept from the start of the test, so one recorded earlier satisfies the wait at
    // once. False means that the event did not come in time.
    const bool done =
        pumpEventsUntil([this, lastEvent] { return events.all().contains(lastEvent); });
    drain();
    return done;
  }

  QStringList alertTitles() const {
    QStringList titles;
    for (const BetterAlertContent& alert : alerts->alerts()) {
      titles << alert.title;
    }
    return titles;
  }

  QString lastGlobalVersion() const {
    // Reads the stored value itself; a key that was never written gives an empty string.
    return environment.defaults->storedValues()
        .value(PreferenceKey::lastGlobalPhpVersion)
        .toString();
  }

  Events events;
  // Holds the Homebrew part of a switch while the test shuts it.
  Gate gate{true};
  // Matches a switch to 8.2, so the switch counts as successful unless a test changes this.
  QString linkedAfterSwitch = QStringLiteral("8.2.5");
  std::atomic<bool> platformIssues{false};
  bool composerFound = true;
  std::function<void(bool)> composerDone;
  std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
  // Takes its value from `alerts`, and posterGuard likewise from `poster`, so each guard stays
  // below what it installs.
  ActiveAlertPresenter::Override alertGuard{alerts};
  std::shared_ptr<RecordingNotificationPoster> poster =
      std::make_shared<RecordingNotificationPoster>();
  ActiveNotificationPoster::Override posterGuard{poster};
};

TEST_F(MenuSwitchTest, TheMenuIsBusyWhileItRunsAndASecondSwitchIsRefused) {
  // Closed before the choice, or the switch could run through before the busy state is looked at.
  gate.close();
  choose(QStringLiteral("8.2"));
  // No event has been pumped since the choice, so the claim must be made within the call itself.
  EXPECT_TRUE(php->isBusy.load());  // taken the moment the user chose
  ASSERT_TRUE(pumpEventsUntil([this] { return events.all().contains("switch 8.2 (busy)"); }));
  // Lets the queued icon and menu updates run before they are checked.
  drain();
  EXPECT_EQ(menu->iconState()->kind, StatusIconChoice::Kind::busyImage);
  EXPECT_TRUE(installedOutline().contains(QStringLiteral("mi_busy")));
  EXPECT_FALSE(installedOutline().contains(QStringLiteral("-> switchToPhpVersion")));

  {
    CapturedLog log(Log::Verbosity::warning);
    // Sent straight to the dispatcher, because the busy menu has no version item left to choose.
    menu->dispatcher().perform(MenuAction::switchToPhpVersion,
                               PhpVersionPayload{QStringLiteral("8.3")});
    EXPECT_TRUE(log.qText().contains(QStringLiteral(
        "[W] Not switching to PHP 8.3: another switch or repair of the PHP versions is running.")));
  }
  gate.open();
  ASSERT_TRUE(settled(QStringLiteral("php-fpm check")));
  // Both checks are awaited, so the test does not depend on which of them comes last.
  ASSERT_TRUE(settled(QStringLiteral("platform check")));

  // A single entry shows that the refused switch to 8.3 was dropped, not saved for later.
  EXPECT_EQ(events.all().filter(QStringLiteral("switch ")), QStringList{"switch 8.2 (busy)"});
  EXPECT_FALSE(php->isBusy.load());
  EXPECT_EQ(menu->iconState()->kind, StatusIconChoice::Kind::textWithLogo);
  // The linked version is 8.2.5, shown as major and minor.
  EXPECT_EQ(menu->iconState()->text, QStringLiteral("8.2"));
  EXPECT_TRUE(installedOutline().contains(QStringLiteral("-> switchToPhpVersion")));
}

TEST_F(MenuSwitchTest, AValidatedSwitchIsRememberedAnnouncedAndChecked) {
  choose(QStringLiteral("8.2"));
  ASSERT_TRUE(settled(QStringLiteral("php-fpm check")));
  ASSERT_TRUE(settled(QStringLiteral("platform check")));

  const QStringList all = events.all();
  // The machine steps hold the busy state; the reload after them does not.
  EXPECT_EQ(all.mid(0, 4),
            (QStringList{"switch 8.2 (busy)", "read (busy)", "watchers", "domains (idle)"}));
  EXPECT_EQ(lastGlobalVersion(), QStringLiteral("8.2"));
  // Ends the test on a wrong count, since the lines below index the first notification.
  ASSERT_EQ(poster->notifications().size(), 1U);
  EXPECT_EQ(poster->notifications()[0].title,
            localized(QStringLiteral("notification.version_changed_title"), {"8.2"}));
  EXPECT_EQ(poster->notifications()[0].body,
            localized(QStringLiteral("notification.version_changed_desc"), {"8.2"}));
  // The list is searched for the exact text, so "composer notify" would not match.
  EXPECT_FALSE(all.contains(QStringLiteral("composer")));
  EXPECT_TRUE(alerts->alerts().empty());
  EXPECT_EQ(Stats::timesSwitchedVersions(), 1);
}

TEST_F(MenuSwitchTest, WithoutTheNotificationThePhpFpmCheckStillRuns) {
  const ScopedPreference quiet(PreferenceName::notifyAboutVersionChange, false);
  choose(QStringLiteral("8.2"));
  // The check must not hang on the notification being posted.
  ASSERT_TRUE(settled(QStringLiteral("php-fpm check")));
  EXPECT_TRUE(poster->notifications().empty());
  EXPECT_EQ(lastGlobalVersion(), QStringLiteral("8.2"));
}

TEST_F(MenuSwitchTest, ComposerRunsBeforeTheAnnouncementWhenWanted) {
  const ScopedPreference composer(PreferenceName::autoComposerGlobalUpdateAfterSwitch, true);
  choose(QStringLiteral("8.2"));
  // The platform check arrives while Composer is still unfinished, which makes it the event to
  // wait for. The announcement and the php-fpm check hang on the callback instead.
  ASSERT_TRUE(settled(QStringLiteral("platform check")));
  EXPECT_TRUE(events.all().contains(QStringLiteral("composer")));  // notify off
  EXPECT_TRUE(poster->notifications().empty());
  EXPECT_FALSE(events.all().contains(QStringLiteral("php-fpm check")));
  EXPECT_EQ(Stats::timesSwitchedVersions(), 1);  // does not wait for Composer

  // Calling an empty std::function throws, so its presence is asserted first.
  ASSERT_TRUE(composerDone);
  composerDone(false);  // whatever the outcome
  ASSERT_TRUE(settled(QStringLiteral("php-fpm check")));
  EXPECT_EQ(poster->notifications().size(), 1U);
}

TEST_F(MenuSwitchTest, WithoutComposerTheAnnouncementAndCheckFollowAtOnce) {
  const ScopedPreference composer(PreferenceName::autoComposerGlobalUpdateAfterSwitch, true);
  // The seam now answers false and nobody calls the callback, so the flow has to go on by itself.
  composerFound = false;
  choose(QStringLiteral("8.2"));
  ASSERT_TRUE(settled(QStringLiteral("php-fpm check")));
  EXPECT_TRUE(events.all().contains(QStringLiteral("composer")));
  EXPECT_EQ(poster->notifications().size(), 1U);
}

// One failed switch to 8.2: what is linked afterwards, which button the user presses, and whether
// that leads to the repair.
struct FailedCase {
  const char* name;
  const char* linkedAfterSwitch;
  Role answer;
  bool repairs;
};

void PrintTo(const FailedCase& failed, std::ostream* out) {
  *out << failed.name;
}

// MenuSwitchTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MenuSwitchFailure : public MenuSwitchTest, public testing::WithParamInterface<FailedCase> {};

// A switch that did not take (or a php-config answering garbage) leaves the menu usable and tells
// so; confirming the alert starts the repair.
TEST_P(MenuSwitchFailure, IsReportedAndMayLeadToTheRepair) {
  linkedAfterSwitch = QString::fromLatin1(GetParam().linkedAfterSwitch);
  // Set before the choice, because the alert is answered while events are pumped.
  alerts->answerWith({GetParam().answer});
  choose(QStringLiteral("8.2"));
  // A failed switch reaches neither of the final checks, so the alert is the sign that it has
  // ended.
  ASSERT_TRUE(pumpEventsUntil([this] { return !alerts->alerts().empty(); }));
  drain();

  EXPECT_EQ(alertTitles(), QStringList{localized("alert.php_switch_failed.title", {"8.2"})});
  EXPECT_EQ(alerts->alerts()[0].subtitle, localized("alert.php_switch_failed.info", {"8.2"}));
  EXPECT_EQ(events.all().contains(QStringLiteral("fix my valet")), GetParam().repairs);
  EXPECT_TRUE(poster->notifications().empty());
  EXPECT_FALSE(events.all().contains(QStringLiteral("platform check")));
  // A failure must leave no trace as a success: no remembered version and no counted switch.
  EXPECT_TRUE(lastGlobalVersion().isEmpty());
  EXPECT_EQ(Stats::timesSwitchedVersions(), 0);
  EXPECT_FALSE(php->isBusy.load());
  EXPECT_NE(menu->iconState()->kind, StatusIconChoice::Kind::busyImage);
  EXPECT_FALSE(installedOutline().contains(QStringLiteral("mi_busy")));
}

// The switch asks for 8.2 in each row. It is left at 8.1.27, lands on 8.3.1, or gets text that is
// no version; all three count as failures, and only the primary button starts the repair.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, MenuSwitchFailure,
    testing::Values(FailedCase{"otherVersionRepair", "8.1.27", Role::primary, true},
                    FailedCase{"otherVersionCancel", "8.3.1", Role::secondary, false},
                    FailedCase{"garbageFromPhpConfig", "Segmentation fault\x01\xff", Role::primary,
                               true}),
    [](const testing::TestParamInfo<FailedCase>& info) { return std::string(info.param.name); });

TEST_F(MenuSwitchTest, PlatformIssuesOfferTheUpdateWhichChecksAgain) {
  platformIssues = true;
  alerts->answerWith({Role::primary});
  choose(QStringLiteral("8.2"));
  // The primary answer starts the Composer update, which hands over its callback; until then there
  // is nothing to finish.
  ASSERT_TRUE(pumpEventsUntil([this] { return static_cast<bool>(composerDone); }));
  ASSERT_EQ(alertTitles(), QStringList{localized("alert.global_composer_platform_issues.title")});
  const BetterAlertContent& alert = alerts->alerts()[0];
  EXPECT_TRUE(alert.shows(Role::secondary));  // dismiss
  EXPECT_EQ(alert.secondary.text,
            localized("alert.global_composer_platform_issues.buttons.dismiss"));
  EXPECT_EQ(alert.tertiary.text, localized("alert.global_composer_platform_issues.buttons.quit"));
  EXPECT_TRUE(events.all().contains(QStringLiteral("composer notify")));

  composerDone(true);
  // The first check raised the alert and the second follows the finished update. By then the flag
  // has been cleared, so no second alert appears.
  ASSERT_TRUE(pumpEventsUntil(
      [this] { return events.all().filter(QStringLiteral("platform check")).size() == 2; }));
  drain();
  EXPECT_EQ(alerts->alerts().size(), 1U);  // no issue the second time
}

TEST_F(MenuSwitchTest, PlatformIssuesMayBeDismissedOrEndTheApplication) {
  platformIssues = true;
  alerts->answerWith({Role::secondary});
  choose(QStringLiteral("8.2"));
  ASSERT_TRUE(pumpEventsUntil([this] { return !alerts->alerts().empty(); }));
  drain();
  EXPECT_FALSE(events.all().contains(QStringLiteral("composer notify")));
  EXPECT_FALSE(events.all().contains(QStringLiteral("quit")));

  alerts->answerWith({Role::tertiary});
  // Shown directly instead of through another switch. The quit is expected without pumping, so the
  // answer must be handled within this call.
  menu->switchFlow().showPlatformIssuesAlert();
  EXPECT_TRUE(events.all().contains(QStringLiteral("quit")));
}

TEST_F(MenuSwitchTest, OnlyAnAvailableVersionIsSwitchedToFromOutside) {
  // 7.4 is not among 8.3, 8.2 and 8.1, so the request ends in an alert and no step of a switch
  // runs.
  menu->switchIfAvailable(QStringLiteral("7.4"));
  drain();
  EXPECT_EQ(alertTitles(), QStringList{localized("alert.php_switch_unavailable.title")});
  EXPECT_EQ(alerts->alerts()[0].subtitle,
            localized("alert.php_switch_unavailable.subtitle", {"7.4"}));
  EXPECT_TRUE(events.all().isEmpty());

  // From a job, as the URL command calls it.
  auto asked =
      Jobs::run([target = menu.get()] { target->switchIfAvailable(QStringLiteral("8.2")); });
  // Pumps instead of blocking on the future, so main-thread work that the job queues can run
  // meanwhile.
  ASSERT_TRUE(pumpEventsUntilReady(asked));
  ASSERT_TRUE(settled(QStringLiteral("php-fpm check")));
  // The refused 7.4 left no events, so the first one belongs to this switch.
  EXPECT_EQ(events.all().first(), QStringLiteral("switch 8.2 (busy)"));
}

struct RelinkCase {
  const char* name;
  std::vector<const char*> asked;  // the versions asked for from outside while a relink runs
  const char* linkedAfterSwitch;
  QStringList switches;  // what Homebrew is asked once the relink has ended
};

void PrintTo(const RelinkCase& relink, std::ostream* out) {
  *out << relink.name;
}

// Combines the switch fixture with the parameter interface, as the failure tests do.
class MenuSwitchDuringARelink : public MenuSwitchTest,
                                public testing::WithParamInterface<RelinkCase> {};

// A switch asked for from outside (a URL, the domain list) while a relink holds the versions (the
// start-up's pool repair, another switch) is neither refused nor run beside it: it waits for the
// relink to end.
TEST_P(MenuSwitchDuringARelink, RunsOnceTheRelinkHasEnded) {
  linkedAfterSwitch = QString::fromLatin1(GetParam().linkedAfterSwitch);
  // Holds the busy state from the test itself, in place of a real relink. It converts to true only
  // when the claim was obtained.
  PhpBusyClaim relink(*php);
  ASSERT_TRUE(relink);
  {
    CapturedLog log;
    for (const char* version : GetParam().asked) {
      menu->switchIfAvailable(QString::fromLatin1(version));
    }
    // Gives a switch that wrongly started at once the chance to show up before the events are
    // checked.
    drain();
    const QString text = log.qText();
    EXPECT_TRUE(
        text.contains(QStringLiteral("waits for the switch or repair of the PHP versions")));
    EXPECT_FALSE(text.contains(QStringLiteral("Not switching"))) << text.toStdString();
  }
  EXPECT_EQ(events.all().filter(QStringLiteral("switch ")), QStringList());

  // A fresh capture, begun before the release, so the messages of the waiting phase are not mixed
  // with those of the resumed request.
  CapturedLog log;
  relink.release();
  // Without a switch there is no event to wait for, so the queue is drained instead.
  if (GetParam().switches.isEmpty()) {
    drain();
  } else {
    ASSERT_TRUE(settled(QStringLiteral("platform check")));
  }
  const QString text = log.qText();
  EXPECT_EQ(events.all().filter(QStringLiteral("switch ")), GetParam().switches);
  // The message must appear exactly in the row that expects no switch, which tells a request found
  // needless from one that was lost.
  EXPECT_EQ(text.contains(QStringLiteral("is linked already")), GetParam().switches.isEmpty());
  EXPECT_FALSE(text.contains(QStringLiteral("Not switching"))) << text.toStdString();
  EXPECT_FALSE(php->isBusy.load());
}

// Only the last request counts: 8.3, 8.1, 8.2 lead to one switch, to 8.2. In the last row the
// final request is 8.1, and 8.1.27 is still linked, so nothing is switched and the earlier 8.3 is
// not revived.
INSTANTIATE_TEST_SUITE_P(
    Requests, MenuSwitchDuringARelink,
    testing::Values(RelinkCase{"one", {"8.3"}, "8.3.2", {"switch 8.3 (busy)"}},
                    RelinkCase{
                        "theLatestWins", {"8.3", "8.1", "8.2"}, "8.2.5", {"switch 8.2 (busy)"}},
                    RelinkCase{"theVersionLeftLinked", {"8.3", "8.1"}, "8.3.2", {}}),
    [](const testing::TestParamInfo<RelinkCase>& info) { return std::string(info.param.name); });

}  // namespace

// The engine asks the running menu, and the switches asked for from outside it (a URL, the
// counters' switch back, the domain list) go straight to the menu's switch flow.
TEST(StartedMainMenuTest, IsWhatTheEngineAsksAndItsFlowTakesTheSwitchesFromOutside) {
  inMemorySharedPreferences();
  // Both places hold detached objects first, so the expectations below can pass only if start()
  // puts the new menu and its flow there.
  const ActiveMainMenu::Override menuBefore{std::make_shared<DetachedMainMenu>()};
  const ActivePhpSwitch::Override switchBefore{std::make_shared<DetachedPhpSwitch>()};

  const std::shared_ptr<MainMenu> menu = MainMenu::start(MainMenuSeams{});

  // The casts compare addresses of the same base type, since a base may lie at another address
  // than the whole object. Equal pointers mean the very same object, not merely an equivalent one.
  EXPECT_EQ(ActiveMainMenu::shared().get(), static_cast<MainMenuProtocol*>(menu.get()));
  EXPECT_EQ(ActivePhpSwitch::shared().get(), static_cast<PhpSwitchProtocol*>(&menu->switchFlow()));
}
