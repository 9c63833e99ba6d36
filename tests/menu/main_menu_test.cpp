/*
 * Asks a MainMenu for rebuilds, icon refreshes and background jobs, then checks what has changed
 * before and after the main queue runs. A request such as rebuildMenu only queues work; drain lets
 * the queue run, which installs the outline, and the QMenu gets its entries later still, as it
 * opens. The tests therefore follow one order: set the inputs, ask, drain, and open the menu with
 * popUpAt where rendered entries matter. The counters reads, serviceReloads and hotkeyPauses tell
 * which of the menu's seams were used. The later tests replace the scheduling calls with recording
 * ones to pin the order of steps in runAsync.
 */
#include "main_menu_fixture.h"

#include "base/jobs/orderly_quit.h"
#include "php/php_busy_claim.h"
#include "support/captured_log.h"
#include "support/in_memory_shared_preferences.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>

#include <stdexcept>

namespace {

// Each test starts with a menu that is made but not yet built, so menu() is null until the test
// calls rebuildMenu and drains.
class MainMenuScheduling : public MainMenuTest {
protected:
  void SetUp() override { menu = make(); }
};

TEST_F(MainMenuScheduling, ARebuildChangesNothingUntilTheMainQueueRuns) {
  menu->rebuildMenu();
  menu->refreshIcon();
  // These checks must stand before drain: once the queue has run, nothing would tell a queued
  // build from an immediate one.
  EXPECT_EQ(menu->menu(), nullptr);
  EXPECT_TRUE(menu->tree().empty());
  EXPECT_FALSE(menu->iconState().has_value());

  drain();
  ASSERT_NE(menu->menu(), nullptr);
  // Comparing with an outline populated afresh from the current state keeps this test free of a
  // list of entries that would have to follow each change to the menu.
  EXPECT_EQ(menu->tree(), StatusMenu::populate(menu->currentState(), menu_outline::keyLocalizer()));
  ASSERT_TRUE(menu->iconState().has_value());
  EXPECT_EQ(menu->iconState()->kind, StatusIconChoice::Kind::textWithLogo);
  // The short version is the default text; the full 8.1.27 appears only with the preference that a
  // later test switches on.
  EXPECT_EQ(menu->iconState()->text, QStringLiteral("8.1"));
  EXPECT_EQ(menu->iconState()->iconType, QStringLiteral("php"));
  EXPECT_EQ(menu->statusItem().contextMenu(), menu->menu());
}

// The entries' titles of the rendered menu, submenus' entries included.
QStringList renderedTitles(const QMenu& rendered) {
  // Walks depth first, so the title of a submenu stands directly before the titles of its own
  // entries.
  QStringList titles;
  for (const QAction* action : rendered.actions()) {
    titles << action->text();
    if (action->menu()) {
      titles << renderedTitles(*action->menu());
    }
  }
  return titles;
}

TEST_F(MainMenuScheduling, TheMenuIsRenderedOnlyAsItOpensAndOnlyAfterAChange) {
  menu->rebuildMenu();
  drain();
  ASSERT_NE(menu->menu(), nullptr);
  EXPECT_FALSE(menu->isMenuRendered());
  EXPECT_TRUE(menu->menu()->actions().isEmpty()) << "nothing is made for a menu nobody opened";

  menu->popUpAt(QPoint(10, 10));
  ASSERT_TRUE(menu->isMenuRendered());
  EXPECT_TRUE(renderedTitles(*menu->menu()).contains(QStringLiteral("mi_quit")));
  // Kept as pointers, so the comparison after the second opening proves that the same QAction
  // objects are reused, not equal ones made again.
  const QList<QAction*> firstEntries = menu->menu()->actions();
  const auto submenus = menu->menu()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size();
  // The menu has to be closed before each following step, because a rebuild asked for while it is
  // open is held back until it closes.
  menu->menu()->hide();

  menu->popUpAt(QPoint(10, 10));  // nothing changed: the same entries open again
  EXPECT_EQ(menu->menu()->actions(), firstEntries);
  menu->menu()->hide();

  warnings = 3;
  menu->rebuildMenu();
  drain();
  // The rebuild replaces the outline and marks the rendering as outdated, but the entries are made
  // only at the next opening.
  EXPECT_FALSE(menu->isMenuRendered());
  // This relies on the earlier entries still being alive after the rebuild; they go at the next
  // popUpAt. From then on the raw pointers in firstEntries dangle, and only the QPointer may be
  // asked.
  const QPointer<QAction> stale = firstEntries.first();
  menu->popUpAt(QPoint(10, 10));
  EXPECT_TRUE(stale.isNull()) << "the entries of the earlier render are gone";
  EXPECT_TRUE(
      renderedTitles(*menu->menu()).contains(QStringLiteral("mi_recommendations_count(3)")));
  // QMenu::clear deletes the actions a menu owns but not its child QMenus, so submenus left behind
  // by a render would show here as a growing count.
  EXPECT_EQ(menu->menu()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), submenus)
      << "the submenus of the earlier render are gone";
  menu->menu()->hide();
}

TEST_F(MainMenuScheduling, TheTraysOwnRightClickMenuIsRenderedAsItOpens) {
  menu->rebuildMenu();
  drain();
  // Opens the QMenu directly, not through popUpAt, just as the tray does by itself. Rendering must
  // therefore hang on the opening of the menu, or a right click would show an empty one.
  menu->statusItem().contextMenu()->popup(QPoint(10, 10));
  EXPECT_TRUE(menu->isMenuOpen());
  EXPECT_TRUE(renderedTitles(*menu->menu()).contains(QStringLiteral("mi_quit")));
  menu->menu()->hide();
}

// The tray opens its context menu on a right click by itself: once the quit has begun the item has
// none, also when the first build comes only afterwards.
TEST_F(MainMenuScheduling, OnceTheQuitHasBegunNoButtonOpensTheMenu) {
  for (const bool builtBefore : {true, false}) {
    SCOPED_TRACE(builtBefore ? "built before the quit" : "built after it");
    // Each pass needs a menu of its own, since the one from the first pass has already received
    // the quit signal.
    menu = make();
    if (builtBefore) {
      menu->rebuildMenu();
      drain();
      // Shows that there was a context menu to take away, so the null check further down cannot
      // pass merely because none was ever set.
      ASSERT_NE(menu->statusItem().contextMenu(), nullptr);
    }
    Q_EMIT OrderlyQuit::shared().quitRequested();
    menu->rebuildMenu();
    drain();
    // The outline is still built after the quit has begun; what is withheld is the tray's context
    // menu and the opening by popUpAt.
    ASSERT_NE(menu->menu(), nullptr);
    EXPECT_EQ(menu->statusItem().contextMenu(), nullptr);
    menu->popUpAt(QPoint(10, 10));
    EXPECT_FALSE(menu->menu()->isVisible());
  }
}

TEST_F(MainMenuScheduling, TheLastOfTwoRebuildsWins) {
  menu->rebuildMenu();
  // Changed while the first request is still queued, so whatever that one would have shown, the
  // outline after the drain has to carry 4.
  warnings = 4;
  menu->rebuildMenu();
  drain();
  EXPECT_TRUE(installedOutline().contains(QStringLiteral("mi_recommendations_count(4)")));
}

TEST_F(MainMenuScheduling, RebuildsAskedForFromWorkersAreBuiltOnTheMainThread) {
  // The job holds a plain pointer to the menu, which is valid because the test waits for the job
  // to finish before it goes on.
  auto asked = Jobs::run([target = menu.get()] {
    target->setBusyImage();
    target->rebuildMenu();
  });
  ASSERT_TRUE(pumpEventsUntilReady(asked));
  drain();
  EXPECT_NE(menu->menu(), nullptr);
  // A rebuild leaves the icon alone, so the busy image asked for by the worker is still in place
  // after the outline was built.
  EXPECT_EQ(menu->iconState()->kind, StatusIconChoice::Kind::busyImage);
}

TEST_F(MainMenuScheduling, ARebuildWhileTheMenuIsOpenWaitsUntilItCloses) {
  menu->rebuildMenu();
  drain();
  // A QPointer turns null if the QMenu is destroyed, so the later comparisons would fail cleanly
  // instead of reading a dangling pointer.
  const QPointer<QMenu> first = menu->menu();
  menu->popUpAt(QPoint(10, 10));
  ASSERT_TRUE(menu->isMenuOpen());

  // Two rebuilds are asked for while the menu is open, with 2 and then 5 warnings. They are kept
  // as one pending rebuild, and the outline installed after closing shows 5.
  warnings = 2;
  menu->rebuildMenu();
  warnings = 5;
  menu->rebuildMenu();
  drain();
  EXPECT_EQ(menu->menu(), first.data()) << "the open menu stays in place";
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(menu->hasPendingRebuild());
  // The outline is held back together with the entries, so it still describes what the user sees
  // in the open menu.
  EXPECT_FALSE(installedOutline().contains(QStringLiteral("mi_recommendations_count")));

  // An entry chosen in the closing menu still reaches its handler.
  bool chosen = false;
  for (QAction* action : first->actions()) {
    if (action->text() == QLatin1String("mi_quit")) {
      QObject::connect(action, &QAction::triggered, [&chosen] { chosen = true; });
      // Hidden first and triggered second, the order in which Qt handles a chosen entry. If
      // closing the menu installed the kept rebuild and deleted the entries at once, the trigger
      // would reach a destroyed action.
      first->hide();
      action->trigger();
    }
  }
  EXPECT_TRUE(chosen);
  drain();
  // Keeping one QMenu for the whole life of the menu means that the pointer given to the tray as
  // its context menu stays valid across rebuilds.
  EXPECT_EQ(menu->menu(), first.data()) << "the one menu stays; only its entries are made anew";
  EXPECT_FALSE(menu->hasPendingRebuild());
  EXPECT_TRUE(installedOutline().contains(QStringLiteral("mi_recommendations_count(5)")));
  menu->popUpAt(QPoint(10, 10));
  EXPECT_TRUE(renderedTitles(*first).contains(QStringLiteral("mi_recommendations_count(5)")));
  first->hide();
}

TEST_F(MainMenuScheduling, OpeningAgainBeforeTheKeptRebuildIsInstalledShowsIt) {
  menu->rebuildMenu();
  drain();
  menu->popUpAt(QPoint(10, 10));
  warnings = 1;
  menu->rebuildMenu();
  drain();
  // Closing only queues the kept rebuild. The opening on the next line comes before the queue
  // runs, so it has to install the rebuild itself or it would show the old entries.
  menu->menu()->hide();
  menu->popUpAt(QPoint(10, 10));  // before the main queue has run again
  EXPECT_TRUE(installedOutline().contains(QStringLiteral("mi_recommendations_count(1)")));
  EXPECT_TRUE(
      renderedTitles(*menu->menu()).contains(QStringLiteral("mi_recommendations_count(1)")));
  EXPECT_TRUE(menu->menu()->isVisible());
  menu->menu()->hide();
  // Lets the work queued by the closing run as well; it must not undo or replace the outline that
  // the early opening already installed.
  drain();
  EXPECT_TRUE(installedOutline().contains(QStringLiteral("mi_recommendations_count(1)")));
}

TEST_F(MainMenuScheduling, OpeningPausesTheHotkeyAndReloadsTheServicesClosingResumes) {
  menu->rebuildMenu();
  drain();
  menu->popUpAt(QPoint(0, 0));
  // The pause is made during popUpAt itself, so it is checked without pumping; the services reload
  // arrives later and has to be waited for.
  EXPECT_EQ(hotkeyPauses, std::vector<bool>{true});
  ASSERT_TRUE(pumpEventsUntil([this] { return serviceReloads.load() == 1; }));
  menu->menu()->hide();
  // Exactly one pause and one resume, in this order: a second pause or a missing resume would
  // change the list.
  EXPECT_EQ(hotkeyPauses, (std::vector<bool>{true, false}));
  EXPECT_FALSE(menu->isMenuOpen());
}

TEST_F(MainMenuScheduling, OpeningWithoutAHotkeySeamStillReloadsTheServices) {
  MainMenuSeams bare = seams();
  // An empty std::function throws when called, so the menu has to test this seam before using it
  // on opening and on closing.
  bare.setHotkeyPaused = nullptr;
  MainMenu plain(*php, Preferences::shared(), bare, menu_outline::keyLocalizer());
  plain.rebuildMenu();
  drain();
  plain.popUpAt(QPoint(0, 0));
  ASSERT_NE(plain.menu(), nullptr);
  EXPECT_TRUE(plain.isMenuOpen());
  plain.menu()->hide();
  // The reload started by the opening still arrives after the menu has closed.
  EXPECT_TRUE(pumpEventsUntil([this] { return serviceReloads.load() == 1; }));
  EXPECT_TRUE(hotkeyPauses.empty());
}

// Until the start-up builds the menu there is none to open, by a click or by the hotkey.
TEST_F(MainMenuScheduling, BeforeTheFirstBuildNeitherAClickNorTheHotkeyOpensAnything) {
  // Emitting the tray icon's own signal takes the place of a real click, so no system tray is
  // needed.
  Q_EMIT menu->statusItem().activated(QSystemTrayIcon::Trigger);
  menu->openMenuFromHotkey();
  drain();
  EXPECT_EQ(menu->menu(), nullptr);
  EXPECT_FALSE(menu->isMenuOpen());
  EXPECT_TRUE(hotkeyPauses.empty());
}

TEST_F(MainMenuScheduling, AClickOnTheStatusItemOpensTheMenu) {
  menu->rebuildMenu();
  drain();
  // Context is the right click, for which the tray shows its context menu by itself. The menu's
  // handler leaves it alone, as opening here too would pop the menu up twice.
  Q_EMIT menu->statusItem().activated(QSystemTrayIcon::Context);
  EXPECT_FALSE(menu->isMenuOpen());
  Q_EMIT menu->statusItem().activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(menu->isMenuOpen());
  EXPECT_TRUE(menu->menu()->isVisible());
  menu->menu()->hide();
}

TEST_F(MainMenuTest, TheApplicationIsGivenTheStatusItemOnceAsTheMenuIsMade) {
  std::vector<QSystemTrayIcon*> given;
  MainMenuSeams withItem = seams();
  withItem.statusItemMade = [&given](QSystemTrayIcon& item) { given.push_back(&item); };
  menu = std::make_unique<MainMenu>(*php, Preferences::shared(), std::move(withItem),
                                    menu_outline::keyLocalizer());
  menu->rebuildMenu();
  drain();
  // One pointer, equal to the menu's own status item: the rebuild above hands over neither a
  // second item nor the same one again.
  EXPECT_EQ(given, std::vector<QSystemTrayIcon*>{&menu->statusItem()});
}

TEST_F(MainMenuScheduling, ThePeriodicRefreshIsSkippedWhileBusy) {
  {
    // The claim lasts until the end of this block, so the refresh after the block finds PHP idle
    // again.
    const PhpBusyClaim aSwitch(*php);
    CapturedLog log(Log::Verbosity::performance);
    menu->refreshActiveInstallation();
    drain();
    EXPECT_TRUE(
        log.qText().contains(QStringLiteral("Skipping version refresh due to busy status!")));
    // A skipped refresh neither reads the installation nor queues a rebuild, which is why the menu
    // is still null after the drain.
    EXPECT_EQ(reads.load(), 0);
    EXPECT_EQ(menu->menu(), nullptr);
  }
  menu->refreshActiveInstallation();
  // Checked before the drain: the installation is read within the call, and only the rebuild waits
  // for the main queue.
  EXPECT_EQ(reads.load(), 1);
  drain();
  EXPECT_NE(menu->menu(), nullptr);
}

TEST_F(MainMenuScheduling, TheForegroundReloadWhileBusyStillRefreshesEverything) {
  const PhpBusyClaim aSwitch(*php);
  menu->reloadCorvaneMenuInForeground();
  // Even when called on the main thread, the reload queues its rebuild and does not build within
  // the call.
  EXPECT_EQ(menu->menu(), nullptr);
  drain();
  // The foreground reload renews the icon, the menu and the services from what is already known;
  // it does not read the installation again.
  EXPECT_EQ(reads.load(), 0);
  ASSERT_NE(menu->menu(), nullptr);
  EXPECT_TRUE(installedOutline().contains(QStringLiteral("mi_busy")));
  EXPECT_EQ(menu->iconState()->kind, StatusIconChoice::Kind::busyImage);
  EXPECT_TRUE(pumpEventsUntil([this] { return serviceReloads.load() == 1; }));
}

// The icon follows the settings once the job runs; the drawing is the icon source's.
TEST_F(MainMenuScheduling, TheIconFollowsBusyAndTheSettings) {
  {
    const PhpBusyClaim reload(*php, PhpBusyClaim::Kind::holdsBusy);
    menu->refreshIcon();
    drain();
    EXPECT_EQ(menu->iconState()->kind, StatusIconChoice::Kind::busyImage);
  }
  {
    // Each setting is changed for its own block only, so the static image expected in the next
    // block comes from that block's preference alone.
    const ScopedPreference full(PreferenceName::fullPhpVersionDynamicIcon, true);
    menu->refreshIcon();
    drain();
    EXPECT_EQ(menu->iconState()->text, QStringLiteral("8.1.27"));
    EXPECT_TRUE(menu->statusItem().toolTip().contains(QStringLiteral("8.1.27")));
  }
  {
    const ScopedPreference dynamic(PreferenceName::shouldDisplayDynamicIcon, false);
    menu->refreshIcon();
    drain();
    EXPECT_EQ(menu->iconState()->kind, StatusIconChoice::Kind::staticImage);
  }
}

TEST(MainMenuTexts, TheUnsupportedVersionsAreListedOnePerLine) {
  // Lines are joined by a newline with none after the last; an empty list gives an empty text.
  EXPECT_EQ(MainMenu::incompatibleVersionLines({QStringLiteral("7.0"), QStringLiteral("5.6")}),
            QStringLiteral("• PHP 7.0\n• PHP 5.6"));
  EXPECT_EQ(MainMenu::incompatibleVersionLines({}), QString());
}

}  // namespace

namespace {

TEST_F(MainMenuScheduling, TheStateIsTakenFromTheEnvironmentAndTheSettings) {
  warnings = 3;
  // One display preference is off while the others keep their value, so limits false and
  // extensions true below show that each flag follows its own setting.
  const ScopedPreference limits(PreferenceName::displayLimitsWidget, false);
  // The state is read directly, without a build or a drain.
  const MenuState state = menu->currentState();
  EXPECT_EQ(state.activeShortVersion(), QStringLiteral("8.1"));
  EXPECT_FALSE(state.hasErrorState);
  ASSERT_EQ(state.extensions.size(), 1);
  EXPECT_EQ(state.extensions[0]->name(), QStringLiteral("intl"));
  EXPECT_EQ(state.xdebugModes, QStringList{QStringLiteral("debug")});
  EXPECT_FALSE(state.displayLimitsWidget);
  EXPECT_TRUE(state.displayExtensions);
  EXPECT_EQ(state.warningCount, 3);
  EXPECT_FALSE(state.busy);
  const PhpBusyClaim reload(*php, PhpBusyClaim::Kind::holdsBusy);
  // The state is a snapshot: the one taken above keeps busy as false, so the claim shows only in a
  // new call.
  EXPECT_TRUE(menu->currentState().busy);
}

}  // namespace

namespace {

using Behaviour = MainMenu::AsyncBehaviour;

// Records the three scheduling calls a job makes, in the order it makes them.
class RecordingMenu : public MainMenu {
public:
  using MainMenu::MainMenu;
  // Not owned, and null until a test sets it. The overrides write through it unchecked, so it must
  // be set before the first job is started.
  QStringList* steps = nullptr;
  // None of the three overrides calls the base class, so a job leaves just its trace here and
  // neither draws an icon nor builds a menu.
  void setBusyImage() override { *steps << QStringLiteral("setBusyImage"); }
  void refreshIcon() override { *steps << QStringLiteral("refreshIcon"); }
  void rebuildMenu() override { *steps << QStringLiteral("rebuildMenu"); }
};

// The name also becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores. The service reloads are counted apart, because steps does not record them.
struct AsyncCase {
  const char* name;
  MainMenu::AsyncBehaviours behaviours;
  bool workFails;
  QStringList expected;
  int serviceReloads;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AsyncCase; otherwise failures would print the raw bytes of the struct.
void PrintTo(const AsyncCase& asyncCase, std::ostream* out) {
  *out << asyncCase.name;
}

class BackgroundMenuJob : public MainMenuTest, public testing::WithParamInterface<AsyncCase> {
protected:
  void SetUp() override {
    recording = make<RecordingMenu>();
    recording->steps = &steps;
  }
  // Runs what is still queued while the menu exists, because the closures made in run capture this
  // fixture and write to its steps.
  void TearDown() override {
    drain();
    recording.reset();
  }

  // Starts a job whose three closures only write to steps. The work notes whether PHP was busy at
  // that moment, giving "work(busy)" when a claim was taken before it began, and the failure
  // closure adds the message of the exception it receives.
  void run(const MainMenu::AsyncBehaviours& behaviours, bool fails) {
    recording->runAsync(
        [this, fails] {
          steps << (php->isBusy.load() ? QStringLiteral("work(busy)") : QStringLiteral("work"));
          if (fails) {
            throw std::runtime_error("the work failed");
          }
        },
        [this] { steps << QStringLiteral("success"); },
        [this](std::exception_ptr error) {
          try {
            // An exception_ptr gives access to its exception only by rethrowing; "the work failed"
            // then arrives as "failure: the work failed".
            std::rethrow_exception(error);
          } catch (const std::runtime_error& failure) {
            steps << QStringLiteral("failure: ") + QString::fromLatin1(failure.what());
          }
        },
        behaviours);
  }

  std::unique_ptr<RecordingMenu> recording;
};

// The installation is read after the work and before the icon and the menu are renewed, so both
// show the new state; the success callback comes last.
const QStringList fullReload = {"setBusyImage", "work(busy)",  "readInstallation",
                                "refreshIcon",  "rebuildMenu", "success"};

TEST_P(BackgroundMenuJob, RunsItsStepsInOrder) {
  run(GetParam().behaviours, GetParam().workFails);
  drain();
  EXPECT_EQ(steps, GetParam().expected);
  EXPECT_FALSE(php->isBusy.load());
  EXPECT_TRUE(
      pumpEventsUntil([this] { return serviceReloads.load() == GetParam().serviceReloads; }));
}

// Showing the busy image and being busy are separate: setsBusyUI alone gives "work", while
// reloadsPhpInstallation alone gives "work(busy)". The order and repetition of the behaviours do
// not matter: the reordered case names updatesMenuBarContents twice and still rebuilds once, in
// the usual place. Failing work goes through the same reading and refreshing, and differs only in
// the callback at the end.
INSTANTIATE_TEST_SUITE_P(
    Behaviours, BackgroundMenuJob,
    testing::Values(
        AsyncCase{.name = "none",
                  .behaviours = {},
                  .workFails = false,
                  .expected = {"work", "success"},
                  .serviceReloads = 0},
        AsyncCase{.name = "busyImageOnly",
                  .behaviours = {Behaviour::setsBusyUI},
                  .workFails = false,
                  .expected = {"setBusyImage", "work", "refreshIcon", "success"},
                  .serviceReloads = 0},
        AsyncCase{.name = "busyImageAndContents",
                  .behaviours = {Behaviour::setsBusyUI, Behaviour::updatesMenuBarContents},
                  .workFails = false,
                  .expected = {"setBusyImage", "work", "refreshIcon", "rebuildMenu", "success"},
                  .serviceReloads = 0},
        AsyncCase{.name = "reloadOnly",
                  .behaviours = {Behaviour::reloadsPhpInstallation},
                  .workFails = false,
                  .expected = {"work(busy)", "readInstallation", "success"},
                  .serviceReloads = 0},
        AsyncCase{
            .name = "backgroundReload",
            .behaviours = {Behaviour::setsBusyUI, Behaviour::reloadsPhpInstallation,
                           Behaviour::broadcastServicesUpdate, Behaviour::updatesMenuBarContents},
            .workFails = false,
            .expected = fullReload,
            .serviceReloads = 1},
        AsyncCase{
            .name = "backgroundReloadReorderedAndRepeated",
            .behaviours = {Behaviour::updatesMenuBarContents, Behaviour::broadcastServicesUpdate,
                           Behaviour::updatesMenuBarContents, Behaviour::reloadsPhpInstallation,
                           Behaviour::setsBusyUI},
            .workFails = false,
            .expected = fullReload,
            .serviceReloads = 1},
        AsyncCase{
            .name = "failingWork",
            .behaviours = {Behaviour::setsBusyUI, Behaviour::reloadsPhpInstallation,
                           Behaviour::broadcastServicesUpdate, Behaviour::updatesMenuBarContents},
            .workFails = true,
            .expected = {"setBusyImage", "work(busy)", "readInstallation", "refreshIcon",
                         "rebuildMenu", "failure: the work failed"},
            .serviceReloads = 1}),
    [](const testing::TestParamInfo<AsyncCase>& info) { return std::string(info.param.name); });

TEST_F(BackgroundMenuJob, NothingButTheBusyStateChangesBeforeTheMainQueueRuns) {
  run({Behaviour::setsBusyUI, Behaviour::reloadsPhpInstallation}, false);
  // The work has not begun when runAsync returns, yet the image and the claim are already set, so
  // the user sees the busy state at once.
  EXPECT_EQ(steps, QStringList{"setBusyImage"});
  EXPECT_TRUE(php->isBusy.load());
  drain();
  EXPECT_FALSE(php->isBusy.load());
}

// A job that re-reads the installation during a switch holds its own claim: ending first, it
// leaves the switch's busy state in place.
TEST_F(BackgroundMenuJob, AReloadEndingDuringASwitchLeavesItBusy) {
  {
    const PhpBusyClaim aSwitch(*php);
    run({Behaviour::setsBusyUI, Behaviour::reloadsPhpInstallation,
         Behaviour::updatesMenuBarContents},
        false);
    drain();
    EXPECT_TRUE(php->isBusy.load());
    // The switch and the job each count as a holder, two while the job runs; the job gives back
    // only its own, which leaves one.
    EXPECT_EQ(php->isBusy.holderCount(), 1);
    // A job that only sets the image takes no claim, and its end must not clear the one held by
    // the switch either.
    run({Behaviour::setsBusyUI}, false);
    drain();
    EXPECT_TRUE(php->isBusy.load());
  }
  EXPECT_FALSE(php->isBusy.load());
}

TEST_F(BackgroundMenuJob, TheInstallationIsReadAfterTheClaimIsGone) {
  run({Behaviour::reloadsPhpInstallation}, false);
  drain();
  EXPECT_TRUE(steps.contains(QStringLiteral("readInstallation")));
}

TEST_F(MainMenuTest, TheWatchersReloadRunsTheBackgroundJobFromAnyThread) {
  auto recorder = make<RecordingMenu>();
  recorder->steps = &steps;
  auto asked = Jobs::run([target = recorder.get()] { target->reloadCorvaneMenuInBackground(); });
  ASSERT_TRUE(pumpEventsUntilReady(asked));
  drain();
  // The same order as a full reload, without the work and success entries, which come from the
  // closures in run and not from the menu.
  EXPECT_EQ(steps, (QStringList{"setBusyImage", "readInstallation", "refreshIcon", "rebuildMenu"}));
  EXPECT_TRUE(pumpEventsUntil([this] { return serviceReloads.load() == 1; }));
}

}  // namespace
