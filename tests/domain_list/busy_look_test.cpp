/*
 * Checks when BusyLook dims a view, starts its spinner and takes both back. Time is a hand-moved
 * clock, so the delays are exact, while the work given to run goes through the real job pool and
 * needs real events pumped. A recorder lists what the view was told, and the order of that list is
 * what the tests compare.
 */
#include "domain_list/busy_look.h"

#include "base/jobs/job_pool.h"
#include "support/pump_events.h"

#include <QStringList>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <future>
#include <map>

namespace {

// A clock the test moves by hand: calls run when it passes their time.
class VirtualDelayedCalls : public DelayedCalls {
public:
  // Stores the moment a call is due, not its delay: 200 ms asked for at 100 ms is due at 300 ms.
  // Handles count up from 1, so the map also keeps the order in which calls were asked for.
  Handle callAfter(std::chrono::milliseconds delay, std::function<void()> call) override {
    pending.emplace(++next, Pending{now + delay, std::move(call)});
    return next;
  }
  void cancel(Handle handle) override { pending.erase(handle); }
  std::size_t pendingCount() const { return pending.size(); }

  // Runs what falls due within the step, earliest first, including calls due exactly at its end.
  // Of two calls due together the one asked for first runs first, since the comparison is strict
  // and the map is walked by handle.
  void advance(std::chrono::milliseconds by) {
    const auto until = now + by;
    for (;;) {
      auto due = pending.end();
      for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->second.at <= until && (due == pending.end() || it->second.at < due->second.at)) {
          due = it;
        }
      }
      if (due == pending.end()) {
        break;
      }
      // Time moves to the call's own moment before it runs, so a delay it asks for counts from
      // there. If that also falls within the step, the next round of the loop picks it up.
      now = due->second.at;
      // The call leaves the map before it runs, because it may itself add or cancel calls.
      auto call = std::move(due->second.call);
      pending.erase(due);
      call();
    }
    now = until;
  }

private:
  struct Pending {
    std::chrono::milliseconds at;
    std::function<void()> call;
  };
  std::chrono::milliseconds now{0};
  Handle next = 0;
  std::map<Handle, Pending> pending;
};

// The view's functions point back to the recorder, so it has to outlive the look. The tests
// declare it first for that reason.
struct Recorder {
  QStringList events;
  BusyLook::View view() {
    return {[this](bool dimmed) { events.append(dimmed ? "dim" : "undim"); },
            [this](bool spinning) { events.append(spinning ? "spin" : "stop"); }};
  }
};

using namespace std::chrono_literals;

// A period of 300 ms is too short for the spinner and one of 600 ms is long enough. The extra
// second after the first end shows that its spinner was cancelled and not merely late. The end
// reports "stop" even when nothing was spinning.
TEST(BusyLookTest, ShortWorkDimsWithoutASpinnerAndLongWorkSpins) {
  auto clock = std::make_shared<VirtualDelayedCalls>();
  Recorder recorder;
  BusyLook look(recorder.view(), clock);

  look.begin();
  clock->advance(300ms);
  look.end();
  clock->advance(1s);
  EXPECT_EQ(recorder.events, (QStringList{"dim", "stop", "undim"}));

  recorder.events.clear();
  look.begin();
  clock->advance(600ms);
  look.end();
  EXPECT_EQ(recorder.events, (QStringList{"dim", "spin", "stop", "undim"}));
}

// The second begin adds no second "dim". The spinner is running 600 ms after the first begin, and
// the look is taken back when the last open period ends.
TEST(BusyLookTest, OverlappingPeriodsEndOnceWhenTheLastEnds) {
  auto clock = std::make_shared<VirtualDelayedCalls>();
  Recorder recorder;
  BusyLook look(recorder.view(), clock);

  look.begin();
  clock->advance(200ms);
  look.begin();
  look.end();  // the first period's end leaves the second one's look in place
  EXPECT_TRUE(look.isBusy());
  clock->advance(400ms);
  look.end();
  look.end();  // one end too many changes nothing
  EXPECT_FALSE(look.isBusy());
  EXPECT_EQ(recorder.events, (QStringList{"dim", "spin", "stop", "undim"}));
}

TEST(BusyLookTest, RunDoesTheWorkThenPausesThenCompletesAndEnds) {
  auto clock = std::make_shared<VirtualDelayedCalls>();
  Recorder recorder;
  BusyLook look(recorder.view(), clock);
  // Atomic, as the work sets it on another thread while this one reads it.
  std::atomic<bool> worked{false};
  bool completed = false;

  look.run([&] { worked = true; },
           [&] {
             completed = true;
             recorder.events.append("completion");
           });
  EXPECT_EQ(recorder.events, QStringList{"dim"});
  // The spinner's start is pending; the pause joins it once the work has ended.
  ASSERT_TRUE(pumpEventsUntil([&] { return clock->pendingCount() == 2; }));
  EXPECT_TRUE(worked);
  // The pause after the work lies between these two steps: 100 ms is too early and 200 ms is
  // enough. The completion comes before "undim", so the view is still dimmed while the result is
  // put in place.
  clock->advance(100ms);
  EXPECT_FALSE(completed);
  clock->advance(100ms);
  EXPECT_TRUE(completed);
  EXPECT_EQ(recorder.events, (QStringList{"dim", "completion", "stop", "undim"}));
}

// An exception in the work stays inside run. The same pause follows and the completion runs, so a
// failure cannot leave the view dimmed.
TEST(BusyLookTest, FailingWorkStillCompletesAndEnds) {
  auto clock = std::make_shared<VirtualDelayedCalls>();
  Recorder recorder;
  BusyLook look(recorder.view(), clock);
  bool completed = false;
  look.run([] { throw std::runtime_error("valet is gone"); }, [&] { completed = true; });
  ASSERT_TRUE(pumpEventsUntil([&] { return clock->pendingCount() == 2; }));
  clock->advance(200ms);
  EXPECT_TRUE(completed);
  EXPECT_FALSE(look.isBusy());
}

// Destroying the look drops whatever was still to come: no completion, and no "stop" or "undim" to
// a view that may be gone as well. It is tried with the work still running and with the work done
// but the pause open.
TEST(BusyLookTest, ALookThatGoesFirstGetsNothingBack) {
  for (const bool duringThePause : {false, true}) {
    SCOPED_TRACE(duringThePause ? "gone during the pause" : "gone while the work runs");
    auto clock = std::make_shared<VirtualDelayedCalls>();
    Recorder recorder;
    auto look = std::make_unique<BusyLook>(recorder.view(), clock);
    std::promise<void> release;
    // The work waits on this until the test lets it go, which fixes whether the look or the work
    // ends first.
    auto released = release.get_future().share();
    bool completed = false;
    look->run([released] { released.wait(); }, [&] { completed = true; });
    if (duringThePause) {
      release.set_value();
      ASSERT_TRUE(pumpEventsUntil([&] { return clock->pendingCount() == 2; }));
      look.reset();
    } else {
      look.reset();
      release.set_value();
      ASSERT_TRUE(pumpEventsUntil([] { return JobPool::shared().unfinishedJobs() == 0; }));
      // Main-thread calls run in posting order: once this one has run, the job's has had its turn.
      bool behind = false;
      Jobs::onMainThread([&behind] { behind = true; });
      ASSERT_TRUE(pumpEventsUntil([&behind] { return behind; }));
    }
    // One second is past both the spinner's start and the pause, so a call left behind would show
    // itself here.
    clock->advance(1s);
    EXPECT_FALSE(completed);
    EXPECT_EQ(recorder.events, QStringList{"dim"});
  }
}

}  // namespace
