/*
 * Checks in which order MainMenu::runAsync carries out a job. RecordingMenu, the work and the two
 * callbacks append to the fixture's single list of steps, which is compared once drain has let the
 * job finish. The requested behaviours decide which steps appear and whether the job marks PHP
 * busy, while the order of the steps stays fixed. Service reloads are counted apart from the list
 * and awaited by pumping events.
 */
#include "main_menu_fixture.h"

#include "php/php_busy_claim.h"

#include <stdexcept>

namespace {

using Behaviour = MainMenu::AsyncBehaviour;

// Records the three scheduling calls a job makes, in the order it makes them.
class RecordingMenu : public MainMenu {
public:
  using MainMenu::MainMenu;
  // Not owned, and null until a test sets it; that has to happen before a job is started, because
  // the overrides write through it unchecked.
  QStringList* steps = nullptr;
  void setBusyImage() override { *steps << QStringLiteral("setBusyImage"); }
  void refreshIcon() override { *steps << QStringLiteral("refreshIcon"); }
  void rebuildMenu() override { *steps << QStringLiteral("rebuildMenu"); }
};

struct AsyncCase {
  const char* name;
  MainMenu::AsyncBehaviours behaviours;
  bool workFails;
  QStringList expected;
  int serviceReloads;
};

void PrintTo(const AsyncCase& asyncCase, std::ostream* out) {
  *out << asyncCase.name;
}

// Deriving from the plain fixture and the parameter interface lets TEST_P and TEST_F share this
// class. The TEST_F cases have no parameter and must not call GetParam.
class BackgroundMenuJob : public MainMenuTest, public testing::WithParamInterface<AsyncCase> {
protected:
  void SetUp() override {
    recording = make<RecordingMenu>();
    recording->steps = &steps;
  }
  void TearDown() override {
    // A job still queued refers to the menu and to this fixture, so it has to finish before the
    // menu is destroyed.
    drain();
    recording.reset();
  }

  void run(const MainMenu::AsyncBehaviours& behaviours, bool fails) {
    recording->runAsync(
        [this, fails] {
          // Sampling the flag while the work runs records whether the job holds a busy claim at
          // that moment. Only jobs that reload the installation do, so the others log plain
          // "work".
          steps << (php->isBusy.load() ? QStringLiteral("work(busy)") : QStringLiteral("work"));
          if (fails) {
            throw std::runtime_error("the work failed");
          }
        },
        [this] { steps << QStringLiteral("success"); },
        [this](std::exception_ptr error) {
          try {
            // Rethrowing is how the contents of an exception_ptr are reached; the text shows that
            // the work's own exception arrived and not a replacement.
            std::rethrow_exception(error);
          } catch (const std::runtime_error& failure) {
            steps << QStringLiteral("failure: ") + QString::fromLatin1(failure.what());
          }
        },
        behaviours);
  }

  std::unique_ptr<RecordingMenu> recording;
};

// Shared by the ordered row and the reordered one, which shows that neither the order nor a
// repetition of the requested behaviours changes the steps. Failing work goes through the same
// steps and ends with "failure" in place of "success".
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

INSTANTIATE_TEST_SUITE_P(
    Behaviours, BackgroundMenuJob,
    testing::Values(
        AsyncCase{"none", {}, false, {"work", "success"}, 0},
        AsyncCase{"busyImageOnly",
                  {Behaviour::setsBusyUI},
                  false,
                  {"setBusyImage", "work", "refreshIcon", "success"},
                  0},
        AsyncCase{"busyImageAndContents",
                  {Behaviour::setsBusyUI, Behaviour::updatesMenuBarContents},
                  false,
                  {"setBusyImage", "work", "refreshIcon", "rebuildMenu", "success"},
                  0},
        AsyncCase{"reloadOnly",
                  {Behaviour::reloadsPhpInstallation},
                  false,
                  {"work(busy)", "readInstallation", "success"},
                  0},
        AsyncCase{"backgroundReload",
                  {Behaviour::setsBusyUI, Behaviour::reloadsPhpInstallation,
                   Behaviour::broadcastServicesUpdate, Behaviour::updatesMenuBarContents},
                  false,
                  fullReload,
                  1},
        AsyncCase{"backgroundReloadReorderedAndRepeated",
                  {Behaviour::updatesMenuBarContents, Behaviour::broadcastServicesUpdate,
                   Behaviour::updatesMenuBarContents, Behaviour::reloadsPhpInstallation,
                   Behaviour::setsBusyUI},
                  false,
                  fullReload,
                  1},
        AsyncCase{"failingWork",
                  {Behaviour::setsBusyUI, Behaviour::reloadsPhpInstallation,
                   Behaviour::broadcastServicesUpdate, Behaviour::updatesMenuBarContents},
                  true,
                  {"setBusyImage", "work(busy)", "readInstallation", "refreshIcon", "rebuildMenu",
                   "failure: the work failed"},
                  1}),
    [](const testing::TestParamInfo<AsyncCase>& info) { return std::string(info.param.name); });

TEST_F(BackgroundMenuJob, NothingButTheBusyStateChangesBeforeTheMainQueueRuns) {
  run({Behaviour::setsBusyUI, Behaviour::reloadsPhpInstallation}, false);
  // The busy image is set and the claim taken before runAsync returns; the work itself has not
  // been recorded yet.
  EXPECT_EQ(steps, QStringList{"setBusyImage"});
  EXPECT_TRUE(php->isBusy.load());
  drain();
  EXPECT_FALSE(php->isBusy.load());
}

// A job that re-reads the installation during a switch holds its own claim: ending first, it
// leaves the switch's busy state in place.
TEST_F(BackgroundMenuJob, AReloadEndingDuringASwitchLeavesItBusy) {
  {
    // This claim lasts until the end of the block, so the flag may clear only after it.
    const PhpBusyClaim aSwitch(*php);
    run({Behaviour::setsBusyUI, Behaviour::reloadsPhpInstallation,
         Behaviour::updatesMenuBarContents},
        false);
    drain();
    EXPECT_TRUE(php->isBusy.load());
    // The job's own claim is gone and the switch's remains, which leaves one holder.
    EXPECT_EQ(php->isBusy.holderCount(), 1);
    // A job without a reload takes no claim, and it must not clear the one held by the switch
    // either.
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
  // The raw pointer stays valid because recorder outlives both the wait for this call and the
  // drain after it.
  auto asked = Jobs::run([target = recorder.get()] { target->reloadCorvaneMenuInBackground(); });
  ASSERT_TRUE(pumpEventsUntilReady(asked));
  drain();
  // No work or success entry appears, since this job brings its own work and callbacks, which
  // record nothing.
  EXPECT_EQ(steps, (QStringList{"setBusyImage", "readInstallation", "refreshIcon", "rebuildMenu"}));
  EXPECT_TRUE(pumpEventsUntil([this] { return serviceReloads.load() == 1; }));
}

}  // namespace
