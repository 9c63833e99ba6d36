#include "base/jobs/orderly_quit.h"

#include "base/jobs/job_pool.h"
#include "support/captured_log.h"
#include "support/pump_events.h"

#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

class OrderlyQuitTest : public testing::Test {
protected:
  // The limits are short so the test need not wait for the standard ones.
  static constexpr OrderlyQuit::Limits limits{2000ms, 150ms};

  JobPool pool;
  int loopEnds = 0;
  // Declared last, so that pool and loopEnds exist before quit takes them and outlive it.
  OrderlyQuit quit{pool, [this] { ++loopEnds; }, limits};

  bool ended() {
    return pumpEventsUntil([this] { return loopEnds > 0; });
  }
};

TEST_F(OrderlyQuitTest, EndsTheLoopAtOnceWhenNothingRunsAndOnlyOnce) {
  int requests = 0;
  QObject::connect(&quit, &OrderlyQuit::quitRequested, [&requests] { ++requests; });

  quit.request(QStringLiteral("test"));
  quit.request(QStringLiteral("again"));

  EXPECT_TRUE(ended());
  EXPECT_EQ(loopEnds, 1);
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(quit.hasBegun());
}

// A relink that began before the quit is waited for beyond the other work's limit; none may
// begin after it.
TEST_F(OrderlyQuitTest, WaitsForARelinkInProgressAndRefusesNewOnes) {
  ASSERT_TRUE(quit.relinkMayBegin());
  std::promise<void> linked;
  // A shared future can be copied into the job; a plain one would make the lambda move-only.
  std::shared_future<void> done = linked.get_future().share();
  pool.submit([this, done] {
    done.wait();
    quit.relinkEnded();
  });

  quit.request(QStringLiteral("test"));
  EXPECT_FALSE(quit.relinkMayBegin());
  // 400 ms is past the 150 ms that other work gets but well within the relink's 2000 ms.
  EXPECT_FALSE(pumpEventsUntil([this] { return loopEnds > 0; }, 400ms))
      << "the loop ended while the relink ran";
  linked.set_value();
  EXPECT_TRUE(ended());
}

TEST_F(OrderlyQuitTest, OtherWorkHasItsLimitThenTheLoopEndsWithoutIt) {
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  pool.submit([opened] { opened.wait(); });

  quit.request(QStringLiteral("test"));

  // 50 ms is below the 150 ms limit, so the blocked job must still be holding the loop open here.
  EXPECT_FALSE(pumpEventsUntil([this] { return loopEnds > 0; }, 50ms))
      << "the running job did not get its time";
  EXPECT_TRUE(ended());
  EXPECT_EQ(pool.unfinishedJobs(), 1);
  gate.set_value();
}

TEST_F(OrderlyQuitTest, TheLoopEndsAsSoonAsTheRunningJobsHaveEnded) {
  std::atomic<bool> finished{false};
  pool.submit([&finished] {
    std::this_thread::sleep_for(50ms);
    finished = true;
  });

  quit.request(QStringLiteral("test"));

  EXPECT_TRUE(ended());
  EXPECT_TRUE(finished);
  EXPECT_EQ(pool.unfinishedJobs(), 0);
}

// The other work's time counts from the end of the last relink when that ends later than the
// request: the jobs the relink held up get their whole time after it.
TEST(OrderlyQuitLimitsTest, OtherWorkGetsItsTimeAfterTheLastRelinkEnded) {
  JobPool pool;
  int loopEnds = 0;
  OrderlyQuit quit(pool, [&loopEnds] { ++loopEnds; }, {10000ms, 1000ms});
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  pool.submit([opened] { opened.wait(); });
  ASSERT_TRUE(quit.relinkMayBegin());

  quit.request(QStringLiteral("test"));
  EXPECT_FALSE(pumpEventsUntil([&loopEnds] { return loopEnds > 0; }, 1200ms))
      << "the loop ended while the relink ran";
  quit.relinkEnded();
  EXPECT_FALSE(pumpEventsUntil([&loopEnds] { return loopEnds > 0; }, 400ms))
      << "the other work's time was counted from the request";
  EXPECT_TRUE(pumpEventsUntil([&loopEnds] { return loopEnds > 0; }));
  gate.set_value();
}

// A relink that never ends is waited for no longer than its cap.
TEST(OrderlyQuitLimitsTest, ARelinkIsWaitedForNoLongerThanItsCap) {
  JobPool pool;
  int loopEnds = 0;
  OrderlyQuit quit(pool, [&loopEnds] { ++loopEnds; }, {300ms, 100ms});
  ASSERT_TRUE(quit.relinkMayBegin());
  CapturedLog log;

  quit.request(QStringLiteral("test"));

  EXPECT_TRUE(pumpEventsUntil([&loopEnds] { return loopEnds > 0; }, 20s));
  EXPECT_THAT(log.text(), HasSubstr("A switch of the PHP versions still ran after"));
  quit.relinkEnded();
}

// Without the event loop the same waits hold the calling thread: a relink in progress is waited
// for, a job past the other work's time is not.
TEST(OrderlyQuitLimitsTest, WaitingWithoutTheEventLoopHoldsTheSameWaits) {
  JobPool pool;
  int loopEnds = 0;
  OrderlyQuit quit(pool, [&loopEnds] { ++loopEnds; }, {10000ms, 150ms});
  ASSERT_TRUE(quit.relinkMayBegin());
  std::atomic<bool> relinked{false};
  pool.submit([&quit, &relinked] {
    std::this_thread::sleep_for(300ms);
    relinked = true;
    quit.relinkEnded();
  });
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  pool.submit([opened] { opened.wait(); });

  EXPECT_EQ(quit.waitWithoutEventLoop(QStringLiteral("test")), 1);
  EXPECT_TRUE(relinked);
  EXPECT_TRUE(quit.hasBegun());
  EXPECT_FALSE(quit.relinkMayBegin());
  EXPECT_EQ(loopEnds, 0) << "there is no event loop to end";
  gate.set_value();
}

}  // namespace
