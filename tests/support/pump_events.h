#pragma once

#include "base/jobs/jobs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

// Runs the main thread's event loop until `done` holds, or gives up after `limit` (a hang guard,
// not a measure). Returns whether `done` held.
inline bool pumpEventsUntil(const std::function<bool()>& done,
                            std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const QDeadlineTimer deadline(limit);
  while (!done()) {
    if (deadline.hasExpired()) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

template <class Future>
bool pumpEventsUntilReady(const Future& future,
                          std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  return pumpEventsUntil(
      [&future] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
      limit);
}

// Runs `work` in a background job, as the engine's callers do, and pumps the main thread's events
// until it has ended (so work that hands results to the main thread and waits can finish).
// Returns its result or rethrows what it threw.
template <class Work>
auto runInJobPumpingEvents(Work work) {
  auto future = Jobs::run(std::move(work));
  EXPECT_TRUE(pumpEventsUntilReady(future));
  return future.get();
}
