/*
 * Checks how many workers JobPool starts, which job they take and what becomes of jobs when the
 * pool refuses work or shuts down. Jobs from outside share a limited number of workers, while jobs
 * submitted by a running job may go past that limit, so a parent can wait for its children.
 * Promises and shared futures serve as gates that hold jobs at a known point, which makes worker
 * counts and the order of starts predictable.
 */
#include "base/jobs/job_pool.h"

#include "base/jobs/jobs.h"
#include "support/pump_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(JobPoolTest, StartsAWorkerPerWaitingJobAndEndsIdleOnes) {
  // A short idle time lets the worker count fall back to 0 soon after the last job.
  JobPool pool(20ms);
  std::promise<void> gate;
  // Shared, because each job waits on a copy of its own and a plain future cannot be copied.
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<int> done{0};
  for (int index = 0; index < 4; ++index) {
    pool.submit([opened, &done] {
      opened.wait();
      ++done;
    });
  }
  // The gate is still shut, so no job can have ended, and the count must be right as soon as
  // submit returns.
  EXPECT_EQ(pool.workerCount(), 4);
  gate.set_value();
  EXPECT_TRUE(pumpEventsUntil([&] { return done == 4 && pool.workerCount() == 0; }));
  // The pool comes back to life for the next job.
  pool.submit([&done] { ++done; }, JobPriority::userInitiated);
  EXPECT_TRUE(pumpEventsUntil([&] { return done == 5; }));
}

// Counts how many have arrived and lets each wait, within a bound, until all have.
class Meeting {
public:
  explicit Meeting(int expected) : expected(expected) {}

  bool arriveAndWaitForAll() {
    std::unique_lock lock(mutex);
    // Counted and announced before waiting, so the last to arrive wakes the others and passes its
    // own wait at once.
    ++arrived;
    everyone.notify_all();
    // Gives false if someone is still absent after 10 seconds. The predicate is tested again after
    // each wakeup, so a spurious one does not end the wait.
    return everyone.wait_for(lock, 10s, [this] { return arrived >= expected; });
  }

private:
  const int expected;
  std::mutex mutex;
  std::condition_variable everyone;
  int arrived = 0;
};

TEST(JobPoolTest, JobsFromOutsideThePoolWaitForAWorkerBeyondItsLimit) {
  JobPool pool(20ms, 2);
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<int> started{0};
  std::atomic<int> done{0};
  for (int index = 0; index < 4; ++index) {
    pool.submit([opened, &started, &done] {
      ++started;
      opened.wait();
      ++done;
    });
  }
  EXPECT_EQ(pool.workerCount(), 2);
  // Workers are counted at once, but their jobs begin on other threads, so the two starts have to
  // be waited for.
  EXPECT_TRUE(pumpEventsUntil([&] { return started == 2; }));
  gate.set_value();
  EXPECT_TRUE(pumpEventsUntil([&] { return done == 4 && pool.workerCount() == 0; }));
}

TEST(JobPoolTest, AJobsOwnChildrenGetWorkersBeyondTheLimit) {
  // Each child waits until every child has started, and the parent waits for them all: with one
  // worker for the lot this would never end.
  constexpr int children = 8;
  // The parent itself takes up the limit of 1, so all eight children need workers beyond it.
  JobPool pool(20ms, 1);
  Meeting meeting(children);
  std::promise<int> outcome;
  pool.submit([&] {
    std::vector<std::future<bool>> started;
    for (int index = 0; index < children; ++index) {
      // A packaged_task can only be moved. The shared pointer makes the submitted lambda copyable
      // and keeps the task alive until it has run.
      auto child = std::make_shared<std::packaged_task<bool()>>(
          [&meeting] { return meeting.arriveAndWaitForAll(); });
      started.push_back(child->get_future());
      pool.submit([child] { (*child)(); });
    }
    // One deadline for all children together. Its 15 seconds lie between the 10 of the meeting and
    // the 30 of the test, so a failure shows as a low count before the outer wait gives up.
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    int met = 0;
    for (auto& child : started) {
      // get() is reached only for a child that is ready; otherwise it would block past the
      // deadline.
      met += child.wait_until(deadline) == std::future_status::ready && child.get() ? 1 : 0;
    }
    outcome.set_value(met);
  });
  auto met = outcome.get_future();
  ASSERT_EQ(met.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(met.get(), children);
}

// The worker a child gets past the limit runs that child, not the oldest job queued from outside,
// and ends with it: jobs from outside never run on more workers than the limit.
TEST(JobPoolTest, TheWorkerPastTheLimitRunsTheChildThatNeededIt) {
  JobPool pool(20ms, 1);
  std::mutex mutex;
  std::vector<std::string> began;
  int outsideAtOnce = 0;
  int mostOutsideAtOnce = 0;
  // Wraps a body so that its start is noted and the peak of outside jobs running at once is kept.
  // The lock is not held while the body runs, or the child could not note its start while the
  // parent waits for it.
  auto outside = [&](const std::string& name, const std::function<void()>& body) {
    // `name` and `body` are copied, since they refer to arguments that are gone by the time the
    // job runs.
    return [&, name, body] {
      {
        const std::lock_guard lock(mutex);
        began.push_back(name);
        mostOutsideAtOnce = std::max(mostOutsideAtOnce, ++outsideAtOnce);
      }
      body();
      const std::lock_guard lock(mutex);
      --outsideAtOnce;
    };
  };
  std::promise<void> queued;
  std::shared_future<void> othersQueued = queued.get_future().share();
  std::promise<bool> childInTime;
  pool.submit(outside("parent", [&] {
    // The parent holds the only worker until five outside jobs are queued. The child is then the
    // newest job and would start last in plain queue order.
    othersQueued.wait();
    std::promise<void> child;
    auto childDone = child.get_future();
    pool.submit([&] {
      {
        const std::lock_guard lock(mutex);
        began.push_back("child");
      }
      child.set_value();
    });
    childInTime.set_value(childDone.wait_for(30s) == std::future_status::ready);
  }));
  std::atomic<int> othersDone{0};
  for (int index = 1; index <= 5; ++index) {
    pool.submit(outside("outside " + std::to_string(index), [&] { ++othersDone; }));
  }
  queued.set_value();
  EXPECT_TRUE(childInTime.get_future().get());
  // othersDone rises inside the body, before the wrapper is through, so the wait also asks for no
  // unfinished jobs.
  ASSERT_TRUE(pumpEventsUntil([&] { return othersDone == 5 && pool.unfinishedJobs() == 0; }));
  const std::lock_guard lock(mutex);
  EXPECT_EQ(began, (std::vector<std::string>{"parent", "child", "outside 1", "outside 2",
                                             "outside 3", "outside 4", "outside 5"}));
  EXPECT_EQ(mostOutsideAtOnce, 1);
}

TEST(JobPoolTest, ShutdownWaitsForRunningJobsAndDropsWhatTheyQueueLate) {
  std::atomic<bool> finished{false};
  std::atomic<bool> ranLate{false};
  auto pool = std::make_unique<JobPool>();
  // The job needs a pointer of its own: reset() clears the unique_ptr before it deletes the pool,
  // so `pool` would already be null in the job.
  JobPool* running = pool.get();
  std::promise<void> began;
  auto started = began.get_future();
  pool->submit([&, running] {
    began.set_value();
    // Turns true only when shutdown has begun, so the submit after the loop is certain to come
    // late.
    while (!running->isStopping()) {
      std::this_thread::sleep_for(1ms);
    }
    running->submit([&] { ranLate = true; });
    finished = true;
  });
  started.wait();
  pool->submit([] {});  // an idle worker stays behind as well
  pool.reset();
  EXPECT_TRUE(finished);
  EXPECT_FALSE(ranLate);
}

TEST(JobPoolTest, JobWaitingOnTheMainThreadLetsGoWhenThePoolShutsDown) {
  // The main thread does not serve its event loop here, as at process exit.
  std::optional<std::string> outcome;
  auto pool = std::make_unique<JobPool>();
  std::promise<void> running;
  auto started = running.get_future();
  pool->submit([&] {
    running.set_value();
    try {
      // The main thread is busy in pool.reset() and cannot run this call, so the wait ends only if
      // the shutdown breaks it, seen here as a future_error.
      Jobs::onMainThreadAndWait([] { return 1; });
      outcome = "answered";
    } catch (const std::future_error&) {
      outcome = "let go";
    }
  });
  started.wait();
  // Returns after the job has ended, so `outcome` can then be read without a lock.
  pool.reset();
  EXPECT_EQ(outcome, "let go");
  QCoreApplication::processEvents();  // the late call runs harmlessly
}

// An application that quits refuses new work, but a job that runs may still start and wait for
// the jobs it needs, so it can finish.
TEST(JobPoolTest, RefusedOutsideWorkLeavesTheChildJobsOfRunningJobs) {
  JobPool pool;
  std::promise<void> refused;
  std::shared_future<void> closed = refused.get_future().share();
  std::atomic<bool> childRan{false};
  std::atomic<bool> parentDone{false};
  pool.submit([&] {
    closed.wait();
    std::promise<void> child;
    auto childDone = child.get_future();
    pool.submit([&childRan, &child] {
      childRan = true;
      child.set_value();
    });
    childDone.wait();
    parentDone = true;
  });
  // The parent was accepted before this and still runs, while its child is submitted after it and
  // must run too.
  pool.refuseOutsideWork();
  std::atomic<bool> outsideRan{false};
  auto dropped = std::make_shared<std::promise<void>>();
  auto broken = dropped->get_future();
  // The move leaves the lambda as sole owner of the promise. When the pool drops the task, the
  // promise dies without a value and broken.get() throws.
  pool.submit([&outsideRan, promise = std::move(dropped)] {
    outsideRan = true;
    promise->set_value();
  });
  EXPECT_THROW(broken.get(), std::future_error) << "the refused task is dropped at once";
  refused.set_value();
  EXPECT_TRUE(pumpEventsUntil([&] { return parentDone.load() && pool.unfinishedJobs() == 0; }));
  EXPECT_TRUE(childRan);
  EXPECT_FALSE(outsideRan);
}

TEST(JobPoolTest, CountsQueuedAndRunningJobsAsUnfinished) {
  JobPool pool;
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  EXPECT_EQ(pool.unfinishedJobs(), 0);
  pool.submit([opened] { opened.wait(); });
  pool.submit([opened] { opened.wait(); });
  // Holds whether the two jobs have begun or still wait in the queue, so nothing has to be awaited
  // first.
  EXPECT_EQ(pool.unfinishedJobs(), 2);
  gate.set_value();
  EXPECT_TRUE(pumpEventsUntil([&] { return pool.unfinishedJobs() == 0; }));
}

}  // namespace
