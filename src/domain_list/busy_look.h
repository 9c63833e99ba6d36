#pragma once

#include "domain_list/delayed_calls.h"

#include <functional>
#include <memory>
#include <optional>

// The domain list's look while Valet work runs: the table dimmed and disabled at once, the spinner
// only once the work has taken half a second. Busy periods may overlap (the reload button, a
// switch's reload and a second Create); the look ends when the last of them ends, and a pending
// spinner start is cancelled before another is scheduled. Main thread only.
class BusyLook {
public:
  struct View {
    std::function<void(bool)> setDimmed;    // alpha 0.3 and disabled, or alpha 1 and enabled
    std::function<void(bool)> setSpinning;  // the spinner's animation
  };

  static constexpr std::chrono::milliseconds spinnerDelay{500};
  static constexpr std::chrono::milliseconds settlePause{200};

  BusyLook(View view, std::shared_ptr<DelayedCalls> calls);
  ~BusyLook();
  BusyLook(const BusyLook&) = delete;
  BusyLook& operator=(const BusyLook&) = delete;

  void begin();
  void end();
  bool isBusy() const { return depth > 0; }

  // Runs `work` in a background job under the busy look; after it, and a pause of 0.2 seconds,
  // `completion` runs on the main thread and the look ends. Returns at once. A failure of the
  // work is logged; the completion runs all the same.
  void run(
      std::function<void()> work, std::function<void()> completion = [] {});

private:
  View view;
  std::shared_ptr<DelayedCalls> calls;
  int depth = 0;
  std::optional<DelayedCalls::Handle> pendingSpinner;
  // Watched by the calls that come back to the look after a job, which it may not outlive.
  const std::shared_ptr<BusyLook*> self = std::make_shared<BusyLook*>(this);
};
