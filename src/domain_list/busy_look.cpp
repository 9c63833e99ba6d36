#include "domain_list/busy_look.h"

#include "base/jobs/jobs.h"
#include "base/log.h"

#include <exception>

BusyLook::BusyLook(View view, std::shared_ptr<DelayedCalls> calls)
    : view(std::move(view)), calls(std::move(calls)) {
}

void BusyLook::begin() {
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
  Jobs::run(std::move(work), [this, completion = std::move(completion)](std::future<void> done) {
    try {
      done.get();
    } catch (const std::exception& error) {
      Log::error(QStringLiteral("The domain list's work failed: ") +
                 QString::fromUtf8(error.what()));
    }
    calls->callAfter(settlePause, [this, completion] {
      completion();
      end();
    });
  });
}
