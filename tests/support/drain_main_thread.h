#pragma once

#include "base/jobs/jobs.h"
#include "support/pump_events.h"

#include <memory>

// Runs the main thread's event loop until every call queued for it so far has run (the queue
// keeps its order, so a marker posted now runs after them). Returns whether it got there.
inline bool drainMainThread() {
  auto reached = std::make_shared<bool>(false);
  Jobs::onMainThread([reached] { *reached = true; });
  return pumpEventsUntil([reached] { return *reached; });
}
