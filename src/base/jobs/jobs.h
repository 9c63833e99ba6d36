#pragma once

// How engine code runs its work.
//
// Slow operations (shell commands, scans, file reads) are ordinary blocking functions. A caller
// on the main thread hands one to `Jobs::run`, which runs it on the shared worker pool, and
// takes the result back on the main thread in the continuation of
// `Jobs::run(work, receiver, thenOnMain)` (or posts it there itself with `Jobs::onMainThread`). The
// main thread never waits for a job: only background jobs call `future.get()`, `Jobs::awaitAll` or
// `Jobs::onMainThreadAndWait`. A job may wait for jobs it started itself (the pool grows instead of
// starving).
//
//   Jobs::run([] { return readSites(); }, this,
//             [this](JobOutcome<Sites> read) { showSites(read.valueOr({})); },
//             JobFailure::logged(QStringLiteral("The sites could not be read: ")));

#include "base/jobs/job_failure.h"
#include "base/jobs/job_outcome.h"
#include "base/jobs/job_pool.h"
#include "base/jobs/job_receiver.h"
#include "base/jobs/thread_contract.h"

#include <chrono>
#include <concepts>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class Jobs {
public:
  // Runs `work` on the shared pool. The future holds its result or the exception it threw, for a
  // caller that waits for it and deals with that; work that nobody waits for goes to `detach`.
  template <class Work>
  [[nodiscard]] static auto run(Work work, JobPriority priority = JobPriority::utility)
      -> std::future<std::invoke_result_t<Work&>> {
    using Result = std::invoke_result_t<Work&>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    auto future = task->get_future();
    JobPool::shared().submit([task] { (*task)(); }, priority);
    return future;
  }

  // Runs `work` on the shared pool with nobody waiting for it: what it returns is dropped, and a
  // failure is logged as the guarded form below logs one by default. Work let go because the
  // main thread will not answer any more (Corvane is ending) has not failed: it says nothing.
  template <class Work>
  static void detach(Work work, JobPriority priority = JobPriority::utility) {
    // Shared, so that move-only work fits the pool's copyable task.
    auto job = std::make_shared<Work>(std::move(work));
    JobPool::shared().submit(
        [job] {
          try {
            (*job)();
          } catch (...) {
            if (!mainThreadWillNotAnswer()) {
              JobFailure().deal(std::current_exception(), false);
            }
          }
        },
        priority);
  }

  // Runs `work` on the shared pool, then `thenOnMain` on the main thread with its JobOutcome,
  // while `receiver` (see JobReceiver) lives; once it has ended the continuation is dropped.
  // A failure of `work` is dealt with by `onFailure` first (logged, unless the continuation
  // handles it). The returned future is ready once the continuation has run or was dropped, and
  // holds what it threw; main-thread code simply drops it.
  template <class Work, class Receiver, class Then>
  requires std::invocable<Then&, JobOutcome<std::invoke_result_t<Work&>>>
  static std::future<void> run(Work work, Receiver receiver, Then thenOnMain,
                               JobFailure onFailure = {},
                               JobPriority priority = JobPriority::utility) {
    using Result = std::invoke_result_t<Work&>;
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    auto then = std::make_shared<Then>(std::move(thenOnMain));
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    auto guard = std::make_shared<const JobReceiver<Receiver>>(std::move(receiver));
    auto failure = std::make_shared<const JobFailure>(std::move(onFailure));
    // The worker hands over its only hold on the continuation and the receiver, so that they end
    // on the main thread with the call that ran them, never on the worker after it.
    JobPool::shared().submit(
        [task, then, done, guard, failure]() mutable {
          auto result = std::make_shared<std::future<Result>>(task->get_future());
          (*task)();
          onMainThread([result = std::move(result), then = std::move(then), done = std::move(done),
                        guard = std::move(guard), failure = std::move(failure)] {
            assertOnMainThread("A job's continuation");
            try {
              const auto held = guard->hold();
              auto outcome = JobOutcome<Result>::of(*result);
              failure->deal(outcome.failure(), static_cast<bool>(held));
              if (held) {
                (*then)(std::move(outcome));
              }
              done->set_value();
            } catch (...) {
              done->set_exception(std::current_exception());
              throw;
            }
          });
        },
        priority);
    return finished;
  }

  // For a continuation that touches no object.
  static constexpr NoJobReceiver noReceiver{};

  // Queues `fn` onto the main thread and returns at once, also when called there. Calls run in
  // the order they were posted. An exception that leaves `fn` is logged as an error; without an
  // application object `fn` is dropped unrun.
  template <class Fn>
  static void onMainThread(Fn fn) {
    // The posted call holds `fn` alone: it ends on the main thread, not with this frame.
    post([held = std::make_shared<Fn>(std::move(fn))] { (*held)(); });
  }

  // Queues `fn` onto the main thread like the above, where it runs only while `receiver` (see
  // JobReceiver) lives.
  template <class Receiver, class Fn>
  static void onMainThread(Receiver receiver, Fn fn) {
    onMainThread(
        [guard = JobReceiver<Receiver>(std::move(receiver)), fn = std::move(fn)]() mutable {
          if (const auto held = guard.hold()) {
            fn();
          }
        });
  }

  // Runs `fn` on the main thread and waits for its result (or rethrows what it threw). Meant for
  // background jobs; on the main thread itself `fn` runs inline. Throws std::future_error when
  // `fn` can never run (no application object, or the job pool is shutting down).
  template <class Fn>
  static auto onMainThreadAndWait(Fn fn) -> std::invoke_result_t<Fn&> {
    if (isMainThread()) {
      return fn();
    }
    using Result = std::invoke_result_t<Fn&>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(fn));
    auto future = task->get_future();
    post([task = std::move(task)] { (*task)(); });
    waitForMainThread(future);
    return future.get();
  }

  // Waits until every future has finished, then returns their results in order, or rethrows
  // the failure of the first failed one in the list. Never on the main thread.
  template <class T>
  static std::vector<T> awaitAll(std::vector<std::future<T>> futures) {
    std::vector<T> results;
    results.reserve(futures.size());
    std::exception_ptr failure =
        waitAll(futures, [&results](std::future<T>& future) { results.push_back(future.get()); });
    if (failure) {
      std::rethrow_exception(failure);
    }
    return results;
  }

  static void awaitAll(std::vector<std::future<void>> futures);

  // True on the thread of the application object.
  static bool isMainThread();

private:
  static void post(std::function<void()> call);
  static bool mainThreadWillNotAnswer();
  static void assertNotOnMainThread();

  // Waits in slices so that a job waiting on a main thread that will never answer again (the
  // process is exiting, or the event loop can no longer run) lets go instead of holding up the
  // pool's shutdown.
  template <class T>
  static void waitForMainThread(const std::future<T>& future) {
    while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
      if (mainThreadWillNotAnswer()) {
        throw std::future_error(std::future_errc::broken_promise);
      }
    }
  }

  template <class T, class Collect>
  static std::exception_ptr waitAll(std::vector<std::future<T>>& futures, Collect collect) {
    assertNotOnMainThread();
    std::exception_ptr failure;
    for (auto& future : futures) {
      future.wait();
    }
    for (auto& future : futures) {
      try {
        collect(future);
      } catch (...) {
        if (!failure) {
          failure = std::current_exception();
        }
      }
    }
    return failure;
  }
};
