/*
 * Runs a menu job as two successive main-thread jobs: the first does the work and keeps any
 * exception, the second applies the selected refreshes and then reports success or failure. The
 * behaviours are copied into both jobs, so the caller's set need not outlive the call. A busy
 * claim, when one is needed, is taken before the first job is queued and is held while the work
 * runs.
 */
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "menu/main_menu.h"
#include "php/php_busy_claim.h"
#include "php/php_env.h"

#include <utility>

namespace {

bool has(const MainMenu::AsyncBehaviours& behaviours, MainMenu::AsyncBehaviour behaviour) {
  return behaviours.count(behaviour) != 0;
}

}  // namespace

// In the caller: the environment is held busy (a claim of its own, so a switch that holds it too
// is not cut short) and the busy image is asked for before anything else is queued.
void MainMenu::runAsync(std::function<void()> work, std::function<void()> success, Failure failure,
                        const AsyncBehaviours& behaviours) {
  std::shared_ptr<PhpBusyClaim> claim;
  if (has(behaviours, AsyncBehaviour::reloadsPhpInstallation)) {
    claim = std::make_shared<PhpBusyClaim>(php, PhpBusyClaim::Kind::holdsBusy);
  }
  if (has(behaviours, AsyncBehaviour::setsBusyUI)) {
    setBusyImage();
  }
  Jobs::onMainThread(alive(), [this, work = std::move(work), success = std::move(success),
                               failure = std::move(failure), behaviours, claim = std::move(claim)] {
    runFirstAsyncStep(work, success, failure, behaviours, claim);
  });
}

void MainMenu::runFirstAsyncStep(const std::function<void()>& work, std::function<void()> success,
                                 Failure failure, const AsyncBehaviours& behaviours,
                                 std::shared_ptr<PhpBusyClaim> claim) {
  std::exception_ptr error;
  try {
    if (work) {
      work();
    }
  } catch (...) {
    // Kept rather than rethrown, so the second step still refreshes the icon and menu after failed
    // work. An empty work function counts as success.
    error = std::current_exception();
  }
  claim.reset();
  Jobs::onMainThread(alive(),
                     [this, error, success = std::move(success), failure = std::move(failure),
                      behaviours] { runSecondAsyncStep(error, success, failure, behaviours); });
}

void MainMenu::runSecondAsyncStep(std::exception_ptr error, const std::function<void()>& success,
                                  const Failure& failure, const AsyncBehaviours& behaviours) {
  // Comes before the refreshes because the icon takes its version from the installation stored
  // here.
  if (has(behaviours, AsyncBehaviour::reloadsPhpInstallation)) {
    replaceActiveInstallation();
  }
  if (has(behaviours, AsyncBehaviour::updatesMenuBarContents)) {
    refreshIcon();
    rebuildMenu();
  } else if (has(behaviours, AsyncBehaviour::setsBusyUI)) {
    // Without a menu update the busy image must still be replaced, or it would stay on the status
    // item.
    refreshIcon();
  }
  if (has(behaviours, AsyncBehaviour::broadcastServicesUpdate)) {
    reloadServicesInBackground();
  }
  // With an error and no failure handler, neither callback runs.
  if (error) {
    if (failure) {
      failure(error);
    }
  } else if (success) {
    success();
  }
}

void MainMenu::reloadCorvaneMenuInBackground() {
  const auto start = [self = alive()] {
    // The queued call names no receiver, so this check stops it when the menu has gone before it
    // runs.
    if (!self) {
      return;
    }
    self->runAsync(
        [] {
          Log::info(QStringLiteral(
              "Reloading information about the PHP installation (in the background)..."));
        },
        {}, {},
        {AsyncBehaviour::setsBusyUI, AsyncBehaviour::reloadsPhpInstallation,
         AsyncBehaviour::broadcastServicesUpdate, AsyncBehaviour::updatesMenuBarContents});
  };
  // The ini-file watcher calls from its own thread; the job starts from the main thread.
  if (Jobs::isMainThread()) {
    start();
  } else {
    Jobs::onMainThread(start);
  }
}
