/*
 * Keeps a count of open busy periods, so the first begin and the last end are what change the
 * view. The first begin dims at once and schedules the spinner; the last end withdraws or stops
 * it. run wraps a background job in one such period.
 */
#include "domain_list/busy_look.h"

#include "base/jobs/jobs.h"
#include "base/jobs/thread_contract.h"

BusyLook::BusyLook(View view, std::shared_ptr<DelayedCalls> calls)
    : view(std::move(view)), calls(std::move(calls)) {
}

// Nothing that was scheduled may come back to a look that has gone.
BusyLook::~BusyLook() {
  if (pendingSpinner) {
    calls->cancel(*pendingSpinner);
  }
}

void BusyLook::begin() {
  assertOnMainThread("BusyLook::begin");
  if (depth++ > 0) {
    return;
  }
  if (pendingSpinner) {
    calls->cancel(*pendingSpinner);
  }
  pendingSpinner = calls->callAfter(spinnerDelay, [this] {
    pendingSpinner.reset();
    view.setSpinning(true);
  });
  view.setDimmed(true);
}

void BusyLook::end() {
  assertOnMainThread("BusyLook::end");
  // An end with no open period is ignored, which keeps the count from going below zero.
  if (depth == 0 || --depth > 0) {
    return;
  }
  if (pendingSpinner) {
    calls->cancel(*pendingSpinner);
    pendingSpinner.reset();
  }
  view.setSpinning(false);
  view.setDimmed(false);
}

void BusyLook::run(std::function<void()> work, std::function<void()> completion) {
  begin();
  Jobs::run(
      std::move(work), std::weak_ptr<BusyLook*>(self),
      [this, completion = std::move(completion)](JobOutcome<void>) {
        // The job's own guard does not cover the pause, so the look is checked again before
        // anything of it is touched.
        calls->callAfter(settlePause, [this, alive = std::weak_ptr<BusyLook*>(self), completion] {
          if (alive.expired()) {
            return;
          }
          completion();
          end();
        });
      },
      JobFailure::logged(QStringLiteral("The domain list's work failed: ")));
}
