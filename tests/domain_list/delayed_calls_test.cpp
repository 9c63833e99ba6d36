#include "domain_list/delayed_calls.h"

#include "support/pump_events.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

// What a call holds goes with the calls' object when it has not run: the application may quit,
// and the window go, before its timer fires.
TEST(TimerDelayedCallsTest, APendingCallGoesUnrunWithTheObject) {
  const auto held = std::make_shared<int>(0);
  bool ran = false;
  {
    TimerDelayedCalls calls;
    calls.callAfter(10ms, [held, &ran] { ran = true; });
  }
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_FALSE(pumpEventsUntil([&ran] { return ran; }, 100ms));
}

TEST(TimerDelayedCallsTest, EachObjectCancelsOnlyItsOwnCalls) {
  TimerDelayedCalls first;
  TimerDelayedCalls second;
  bool firstRan = false;
  bool secondRan = false;
  const DelayedCalls::Handle handle = first.callAfter(5ms, [&firstRan] { firstRan = true; });
  second.callAfter(5ms, [&secondRan] { secondRan = true; });

  first.cancel(handle);

  EXPECT_TRUE(pumpEventsUntil([&secondRan] { return secondRan; }));
  EXPECT_FALSE(firstRan);
}

TEST(TimerDelayedCallsTest, ACallMayEndTheObjectThatRunsIt) {
  std::optional<TimerDelayedCalls> calls;
  calls.emplace();
  bool ran = false;
  calls->callAfter(5ms, [&calls, &ran] {
    calls.reset();
    ran = true;
  });
  EXPECT_TRUE(pumpEventsUntil([&ran] { return ran; }));
  EXPECT_FALSE(calls.has_value());
}

}  // namespace
