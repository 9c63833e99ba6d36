#include "base/jobs/jobs.h"
#include "base/jobs/main_thread_queue.h"

#include "support/captured_log.h"
#include "support/gate.h"
#include "support/pump_events.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

QThread* mainThread() {
  return QCoreApplication::instance()->thread();
}

// Lets threads wait until a count is reached, with a bound so that a fault shows as a failure
// rather than a hung test.
class Counter {
public:
  // Wakes all waiters rather than one, since they may be waiting for different counts.
  int increment() {
    const std::lock_guard lock(mutex);
    ++value;
    changed.notify_all();
    return value;
  }
  // Returns false when the count isn't reached within 30 seconds. A count already reached, such as
  // waitFor(0) on a new counter, returns at once.
  bool waitFor(int wanted) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 30s, [&] { return value >= wanted; });
  }

private:
  std::mutex mutex;
  std::condition_variable changed;
  int value = 0;
};

TEST(JobsTest, ResultsAndExceptionsTravelThroughFutures) {
  auto number = Jobs::run([] { return 6 * 7; });
  // A unique_ptr can't be copied, so this also proves that the result is moved from the job to the
  // caller.
  auto owned =
      Jobs::run([] { return std::make_unique<std::string>("moved"); }, JobPriority::userInitiated);
  auto failing = Jobs::run([]() -> int { throw std::runtime_error("job failed"); });
  ASSERT_TRUE(pumpEventsUntilReady(number));
  ASSERT_TRUE(pumpEventsUntilReady(owned));
  ASSERT_TRUE(pumpEventsUntilReady(failing));
  EXPECT_EQ(number.get(), 42);
  EXPECT_EQ(*owned.get(), "moved");
  EXPECT_THROW(
      {
        try {
          // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the
          // exception and its type.
          failing.get();
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "job failed");
          throw;
        }
      },
      std::runtime_error);
}

TEST(JobsTest, ContinuationGetsTheOutcomeOnTheMainThread) {
  QThread* workThread = nullptr;
  QThread* thenThread = nullptr;
  int value = 0;
  auto succeeded = Jobs::run(
      [&] {
        workThread = QThread::currentThread();
        return 5;
      },
      Jobs::noReceiver,
      [&](JobOutcome<int> done) {
        thenThread = QThread::currentThread();
        value = done.value();
      });
  std::string failure;
  auto failed = Jobs::run([]() -> int { throw std::runtime_error("no sites"); }, Jobs::noReceiver,
                          [&](JobOutcome<int> done) {
                            try {
                              std::rethrow_exception(done.failure());
                            } catch (const std::runtime_error& error) {
                              failure = error.what();
                            }
                          },
                          JobFailure::handledByContinuation());
  // What the continuation itself throws is kept (and logged) instead of ending the event loop.
  auto throwing =
      Jobs::run([] {}, Jobs::noReceiver,
                [](JobOutcome<void>) { throw std::logic_error("continuation failed"); });
  // The jobs may have ended by now, but their continuations need the main thread, which doesn't
  // pump until below, so the capture is in place before the failure is logged.
  CapturedLog log;
  ASSERT_TRUE(pumpEventsUntilReady(succeeded));
  ASSERT_TRUE(pumpEventsUntilReady(failed));
  ASSERT_TRUE(pumpEventsUntilReady(throwing));
  EXPECT_NE(log.text().find("continuation failed"), std::string::npos);
  EXPECT_NE(workThread, mainThread());
  EXPECT_EQ(thenThread, mainThread());
  EXPECT_EQ(value, 5);
  EXPECT_EQ(failure, "no sites");
  EXPECT_THROW(throwing.get(), std::logic_error);
}

TEST(JobsTest, ContinuationIsDroppedOnceItsReceiverHasEnded) {
  // Each case starts a job with a continuation and a job that posts a main-thread call, both
  // on one receiver, then ends the caller's hold on it while both jobs wait at the gate.
  using Started = std::pair<std::future<void>, std::future<void>>;
  // served tells whether the receiver still counts when the calls are due: both the continuation
  // and the posted call then run, or neither does.
  struct Case {
    const char* name;
    std::function<Started(Gate&, int& served)> start;
    bool served;
  };
  const std::vector<Case> cases{
      {"a QObject deleted meanwhile",
       [](Gate& gate, int& served) {
         auto* object = new QObject;
         auto done =
             Jobs::run([&gate] { gate.pass(); }, object, [&served](JobOutcome<void>) { ++served; });
         // QPointer turns null when the object is deleted, so the job that posts later doesn't
         // pass on a dangling address.
         auto posted = Jobs::run([&gate, &served, object = QPointer<QObject>(object)] {
           gate.pass();
           Jobs::onMainThread(object, [&served] { ++served; });
         });
         delete object;
         return Started(std::move(done), std::move(posted));
       },
       false},
      {"a weak owner let go meanwhile",
       [](Gate& gate, int& served) {
         auto owner = std::make_shared<int>(1);
         std::weak_ptr<int> weak = owner;
         auto done =
             Jobs::run([&gate] { gate.pass(); }, weak, [&served](JobOutcome<void>) { ++served; });
         auto posted = Jobs::run([&gate, &served, weak] {
           gate.pass();
           Jobs::onMainThread(weak, [&served] { ++served; });
         });
         // Ends the last strong reference, so the weak pointers held by both jobs have expired
         // before either gets past the gate.
         owner.reset();
         return Started(std::move(done), std::move(posted));
       },
       false},
      {"a shared owner, kept alive until served",
       [](Gate& gate, int& served) {
         auto owner = std::make_shared<int>(1);
         // Each of the two calls takes over one strong reference. The callbacks see the owner only
         // through weak, so finding it alive shows that Jobs kept it, not the lambda.
         auto second = owner;
         std::weak_ptr<int> weak = owner;
         auto done =
             Jobs::run([&gate] { gate.pass(); }, std::move(owner),
                       [&served, weak](JobOutcome<void>) { served += weak.expired() ? 0 : 1; });
         // mutable lets the job move its captured reference on to onMainThread; a const capture
         // would be copied instead.
         auto posted = Jobs::run([&gate, &served, second = std::move(second), weak]() mutable {
           gate.pass();
           Jobs::onMainThread(std::move(second),
                              [&served, weak] { served += weak.expired() ? 0 : 1; });
         });
         return Started(std::move(done), std::move(posted));
       },
       true},
      {"a QObject that lives on",
       [](Gate& gate, int& served) {
         // Static, because the jobs use it after this function has returned.
         static QObject kept;
         auto done =
             Jobs::run([&gate] { gate.pass(); }, &kept, [&served](JobOutcome<void>) { ++served; });
         auto posted = Jobs::run([&gate, &served] {
           gate.pass();
           Jobs::onMainThread(&kept, [&served] { ++served; });
         });
         return Started(std::move(done), std::move(posted));
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gate gate;
    int served = 0;
    auto [done, posted] = c.start(gate, served);
    // start has finished with the receiver by now, so both jobs meet it in its final state.
    gate.open();
    ASSERT_TRUE(pumpEventsUntilReady(done));
    done.get();  // dropped or run, the future is ready and holds no failure
    ASSERT_TRUE(pumpEventsUntilReady(posted));
    // Calls run in posting order: once this one has run, the guarded one has had its turn.
    bool behind = false;
    Jobs::onMainThread([&behind] { behind = true; });
    ASSERT_TRUE(pumpEventsUntil([&behind] { return behind; }));
    // Two is one continuation plus one posted call.
    EXPECT_EQ(served, c.served ? 2 : 0);
  }
}

// Notes where the last of its copies ends.
class EndsWhere {
public:
  explicit EndsWhere(std::atomic<int>& offMain) : marker(std::make_shared<Marker>(offMain)) {}
  static inline std::thread::id mainThreadId;

private:
  struct Marker {
    explicit Marker(std::atomic<int>& offMain) : offMain(offMain) {}
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;
    ~Marker() {
      if (std::this_thread::get_id() != mainThreadId) {
        ++offMain;
      }
    }
    std::atomic<int>& offMain;
  };
  std::shared_ptr<Marker> marker;
};

// The worker must not keep a copy of the continuation or of the receiver after it posted them: the
// main thread, waiting in its event loop as the real one does, is at times done with the call
// before the worker has let go of its own copy, which would then end there.
TEST(JobsTest, TheContinuationAndTheReceiverEndOnTheMainThread) {
  EndsWhere::mainThreadId = std::this_thread::get_id();
  struct Case {
    const char* name;
    std::function<void(std::atomic<int>& offMain, QEventLoop& loop)> start;
  };
  const std::vector<Case> cases{
      {"the continuation's captures",
       [](std::atomic<int>& offMain, QEventLoop& loop) {
         Jobs::run([] {}, Jobs::noReceiver,
                   [kept = EndsWhere(offMain), &loop](JobOutcome<void>) { loop.quit(); });
       }},
      {"a shared receiver",
       [](std::atomic<int>& offMain, QEventLoop& loop) {
         Jobs::run([] {}, std::make_shared<EndsWhere>(offMain),
                   [&loop](JobOutcome<void>) { loop.quit(); });
       }},
      {"a call posted by a job",
       [](std::atomic<int>& offMain, QEventLoop& loop) {
         Jobs::detach([&offMain, &loop] {
           Jobs::onMainThread([kept = EndsWhere(offMain), &loop] { loop.quit(); });
         });
       }},
      {"a call posted by a job for a shared receiver",
       [](std::atomic<int>& offMain, QEventLoop& loop) {
         Jobs::detach([&offMain, &loop] {
           Jobs::onMainThread(std::make_shared<EndsWhere>(offMain), [&loop] { loop.quit(); });
         });
       }},
  };
  // The worker mostly lets go first, so the race shows only now and then: it is run often.
  constexpr int rounds = 3000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> offMain{0};
    for (int round = 0; round < rounds; ++round) {
      QEventLoop loop;
      QTimer::singleShot(30s, &loop, &QEventLoop::quit);  // a hang guard
      c.start(offMain, loop);
      loop.exec();
    }
    ASSERT_TRUE(pumpEventsUntil([] { return JobPool::shared().unfinishedJobs() == 0; }));
    EXPECT_EQ(offMain, 0);
  }
}

TEST(JobsTest, AFailureIsLoggedOnceUnlessTheContinuationHandlesIt) {
  struct Case {
    const char* name;
    std::function<void()> work;
    JobFailure onFailure;
    bool receiverEnds;
    const char* logged;  // the one error line expected, or null for none
    bool continuationSawFailure;
  };
  const auto fails = [] { throw std::runtime_error("disk full"); };
  const auto failsOddly = [] { throw 42; };
  const std::vector<Case> cases{
      {.name = "logged with its reason",
       .work = fails,
       .onFailure = JobFailure::logged(QStringLiteral("The copy failed: ")),
       .receiverEnds = false,
       .logged = "The copy failed: disk full",
       .continuationSawFailure = true},
      {.name = "logged without a reason",
       .work = failsOddly,
       .onFailure = JobFailure::logged(QStringLiteral("The copy failed: ")),
       .receiverEnds = false,
       .logged = "The copy failed.",
       .continuationSawFailure = true},
      {.name = "logged as a fixed line",
       .work = fails,
       .onFailure = JobFailure::loggedAs(QStringLiteral("No copy was made")),
       .receiverEnds = false,
       .logged = "No copy was made",
       .continuationSawFailure = true},
      {.name = "by default",
       .work = fails,
       .onFailure = JobFailure(),
       .receiverEnds = false,
       .logged = "A call on the main thread failed: disk full",
       .continuationSawFailure = true},
      {.name = "handled by the continuation",
       .work = fails,
       .onFailure = JobFailure::handledByContinuation(),
       .receiverEnds = false,
       .logged = nullptr,
       .continuationSawFailure = true},
      {.name = "handled, but the receiver ended",
       .work = fails,
       .onFailure = JobFailure::handledByContinuation(),
       .receiverEnds = true,
       .logged = "A call on the main thread failed: disk full",
       .continuationSawFailure = false},
      {.name = "logged, and the receiver ended",
       .work = fails,
       .onFailure = JobFailure::logged(QStringLiteral("The copy failed: ")),
       .receiverEnds = true,
       .logged = "The copy failed: disk full",
       .continuationSawFailure = false},
      {.name = "no failure",
       .work = [] {},
       .onFailure = JobFailure::logged(QStringLiteral("The copy failed: ")),
       .receiverEnds = false,
       .logged = nullptr,
       .continuationSawFailure = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedLog log(Log::Verbosity::error);
    auto receiver = std::make_unique<QObject>();
    Gate gate;
    bool sawFailure = false;
    auto done = Jobs::run(
        [&gate, work = c.work] {
          gate.pass();
          work();
        },
        receiver.get(),
        [&sawFailure](JobOutcome<void> outcome) { sawFailure = !outcome.succeeded(); },
        c.onFailure);
    if (c.receiverEnds) {
      receiver.reset();
    }
    gate.open();
    ASSERT_TRUE(pumpEventsUntilReady(done));
    EXPECT_NO_THROW(done.get());
    const std::string text = log.text();
    if (c.logged == nullptr) {
      EXPECT_TRUE(text.empty()) << text;
    } else {
      const std::size_t first = text.find(c.logged);
      EXPECT_NE(first, std::string::npos) << text;
      EXPECT_EQ(text.find(c.logged, first + 1), std::string::npos) << text;
    }
    EXPECT_EQ(sawFailure, c.continuationSawFailure);
  }
}

// Most callers of the plain form drop its future, so a failure must not end there unseen; one
// that keeps the future still finds it there.
// Work nobody waits for has its failure logged; work whose future is kept leaves it to the one
// who waits, so that no failure is told twice.
TEST(JobsTest, ADetachedJobsFailureIsLoggedOnceAndAWaitedJobsIsLeftInItsFuture) {
  const struct {
    const char* name;
    std::function<void()> work;
    const char* logged;  // the one error line expected, or null for none
  } cases[] = {
      {"with its reason", [] { throw std::runtime_error("disk full"); },
       "A call on the main thread failed: disk full"},
      {"without a reason", [] { throw 42; }, "A call on the main thread failed."},
      {"no failure", [] {}, nullptr},
  };
  const auto poolIsIdle = [] {
    for (int waited = 0; waited < 1000 && JobPool::shared().unfinishedJobs() > 0; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return JobPool::shared().unfinishedJobs() == 0;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedLog detachedLog(Log::Verbosity::error);
    Jobs::detach(c.work);
    ASSERT_TRUE(poolIsIdle());
    const std::string detached = detachedLog.text();
    if (c.logged == nullptr) {
      EXPECT_TRUE(detached.empty()) << detached;
    } else {
      const std::size_t first = detached.find(c.logged);
      EXPECT_NE(first, std::string::npos) << detached;
      EXPECT_EQ(detached.find(c.logged, first + 1), std::string::npos) << detached;
    }

    CapturedLog waitedLog(Log::Verbosity::error);
    auto done = Jobs::run(c.work);
    ASSERT_TRUE(pumpEventsUntilReady(done));
    if (c.logged == nullptr) {
      EXPECT_NO_THROW(done.get());
    } else {
      EXPECT_ANY_THROW(done.get());
    }
    const std::string waited = waitedLog.text();
    EXPECT_TRUE(waited.empty()) << waited;
  }
}

// Once the main thread will never answer again (the display is gone), a detached job that waits
// for it lets go without a failure line: nothing went wrong but the end. In a process of its own,
// since the main thread's queue stays closed.
TEST(JobsDeathTest, ADetachedJobLetGoByAMainThreadThatWillNotAnswerLogsNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CapturedLog log(Log::Verbosity::error);
        MainThreadQueue::closeForGood();
        std::atomic<bool> letGo = false;
        Jobs::detach([&letGo] {
          const struct Mark {
            std::atomic<bool>& set;
            ~Mark() { set = true; }
          } mark{letGo};
          Jobs::onMainThreadAndWait([] {});
        });
        for (int waited = 0; waited < 1000 && JobPool::shared().unfinishedJobs() > 0; ++waited) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const bool quiet = letGo && JobPool::shared().unfinishedJobs() == 0 && log.text().empty();
        std::_Exit(quiet ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(JobsTest, OnMainThreadRunsThereInPostingOrderAndReturnsAtOnce) {
  std::vector<int> seen;  // touched on the main thread only
  bool allOnMain = true;
  // Makes a call that notes its index, captured by value, and clears allOnMain for good if it ever
  // runs on another thread.
  auto record = [&](int index) {
    return [&seen, &allOnMain, index] {
      allOnMain = allOnMain && QThread::currentThread() == mainThread();
      seen.push_back(index);
    };
  };
  Jobs::onMainThread(record(0));
  EXPECT_TRUE(seen.empty());  // queued even when posted from the main thread
  auto poster = Jobs::run([&] {
    for (int index = 1; index <= 200; ++index) {
      Jobs::onMainThread(record(index));
    }
  });
  // 201 is the call posted from the main thread plus the 200 from the job.
  ASSERT_TRUE(pumpEventsUntil([&] { return seen.size() == 201; }));
  std::vector<int> expected(201);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(allOnMain);
}

TEST(JobsTest, OnMainThreadAndWaitHandsTheResultBackToTheJob) {
  auto job = Jobs::run([] {
    QThread* ranOn = Jobs::onMainThreadAndWait([] { return QThread::currentThread(); });
    std::string error;
    try {
      Jobs::onMainThreadAndWait([] { throw std::runtime_error("main failed"); });
    } catch (const std::runtime_error& thrown) {
      error = thrown.what();
    }
    return std::make_pair(ranOn, error);
  });
  // Pumping serves both calls the job is blocked on; without it neither would run and the job
  // wouldn't end.
  ASSERT_TRUE(pumpEventsUntilReady(job));
  const auto [ranOn, error] = job.get();
  EXPECT_EQ(ranOn, mainThread());
  EXPECT_EQ(error, "main failed");
  // On the main thread itself it runs inline rather than waiting for its own event loop.
  EXPECT_EQ(Jobs::onMainThreadAndWait([] { return QThread::currentThread(); }), mainThread());
}

TEST(JobsTest, AwaitAllKeepsOrderAndRethrowsTheFirstFailureAfterAllEnded) {
  // The children finish in reverse order; the results still come in the order started.
  auto ordered = Jobs::run([] {
    constexpr int count = 8;
    auto finished = std::make_shared<Counter>();
    std::vector<std::future<int>> children;
    for (int index = 0; index < count; ++index) {
      children.push_back(Jobs::run([finished, index] {
        // Child 7 waits for 0 and passes at once, child 6 for 1, down to child 0 for 7. This works
        // only if all eight run at the same time; otherwise the bound runs out and the child
        // throws.
        if (!finished->waitFor(count - 1 - index)) {
          throw std::runtime_error("children did not run side by side");
        }
        finished->increment();
        return index * index;
      }));
    }
    return Jobs::awaitAll(std::move(children));
  });
  // The later failure in the list is the first to happen; the slow child still ends before
  // awaitAll gives up.
  std::atomic<int> ended{0};
  auto failing = Jobs::run([&ended] {
    // The second child raises the counter and fails; only then do the first and third go on, the
    // third after a further 20 ms. awaitAll should still report "first", by list order, with ended
    // at 3.
    auto secondFailed = std::make_shared<Counter>();
    std::vector<std::future<void>> children;
    children.push_back(Jobs::run([&ended, secondFailed] {
      secondFailed->waitFor(1);
      ++ended;
      throw std::runtime_error("first");
    }));
    children.push_back(Jobs::run([&ended, secondFailed] {
      secondFailed->increment();
      ++ended;
      throw std::runtime_error("second");
    }));
    children.push_back(Jobs::run([&ended, secondFailed] {
      secondFailed->waitFor(1);
      std::this_thread::sleep_for(20ms);
      ++ended;
    }));
    try {
      Jobs::awaitAll(std::move(children));
    } catch (const std::runtime_error& error) {
      // ended is read as soon as awaitAll throws, so a value below 3 would show that it left a
      // child running.
      return std::make_pair(std::string(error.what()), ended.load());
    }
    return std::make_pair(std::string("no failure"), ended.load());
  });
  ASSERT_TRUE(pumpEventsUntilReady(ordered));
  ASSERT_TRUE(pumpEventsUntilReady(failing));
  EXPECT_EQ(ordered.get(), (std::vector<int>{0, 1, 4, 9, 16, 25, 36, 49}));
  EXPECT_EQ(failing.get(), std::make_pair(std::string("first"), 3));
}

TEST(JobsTest, JobThatWaitsForSixtyFourChildrenOfItsOwnDoesNotStarve) {
  // Every child waits until all have started, so this only ends when the pool runs the parent
  // and all 64 children at the same time.
  auto parent = Jobs::run(
      [] {
        constexpr int count = 64;
        auto started = std::make_shared<Counter>();
        std::vector<std::future<bool>> children;
        for (int index = 0; index < count; ++index) {
          children.push_back(Jobs::run([started] {
            started->increment();
            return started->waitFor(count);
          }));
        }
        const auto sawAll = Jobs::awaitAll(std::move(children));
        // A child that ran out of time returns false and lowers the count below 64.
        return std::count(sawAll.begin(), sawAll.end(), true);
      },
      JobPriority::userInitiated);
  ASSERT_TRUE(pumpEventsUntilReady(parent));
  EXPECT_EQ(parent.get(), 64);
}

TEST(JobsTest, ManyConcurrentJobsAndMainThreadCallsDoNotRace) {
  constexpr int parents = 16;
  constexpr int childrenEach = 32;
  int onMain = 0;  // main thread only
  std::vector<std::future<long>> sums;
  for (int parent = 0; parent < parents; ++parent) {
    sums.push_back(Jobs::run([&onMain, parent] {
      std::vector<std::future<long>> children;
      for (int child = 0; child < childrenEach; ++child) {
        children.push_back(Jobs::run([&onMain, parent, child] {
          // The increment is posted rather than done here, so calls from many threads change a
          // plain int on one thread.
          Jobs::onMainThread([&onMain] { ++onMain; });
          // Each child returns its own number: parent 2, child 5 gives 2 * 32 + 5 = 69, so the 16
          // * 32 children cover 0 to 511 once each.
          return static_cast<long>(parent * childrenEach + child);
        }));
      }
      const auto values = Jobs::awaitAll(std::move(children));
      return std::accumulate(values.begin(), values.end(), 0L);
    }));
  }
  ASSERT_TRUE(pumpEventsUntil([&] { return onMain == parents * childrenEach; }));
  long total = 0;
  for (auto& sum : sums) {
    ASSERT_TRUE(pumpEventsUntilReady(sum));
    total += sum.get();
  }
  constexpr long all = parents * childrenEach;
  // The sum of 0 to 511 is 512 * 511 / 2 = 130816, so a single lost or repeated nonzero result
  // would change the total.
  EXPECT_EQ(total, all * (all - 1) / 2);
}

}  // namespace
