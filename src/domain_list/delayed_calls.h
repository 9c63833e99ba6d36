#pragma once

#include <chrono>
#include <functional>

// Runs a function on the main thread after a delay, unless it is cancelled first. The window uses
// Qt's timers; tests use a clock of their own that they move by hand.
class DelayedCalls {
public:
  using Handle = int;

  virtual ~DelayedCalls() = default;
  virtual Handle callAfter(std::chrono::milliseconds delay, std::function<void()> call) = 0;
  // Nothing happens for a handle whose call has run or was cancelled already.
  virtual void cancel(Handle handle) = 0;
};

// Qt's single-shot timers on the main thread.
class TimerDelayedCalls : public DelayedCalls {
public:
  Handle callAfter(std::chrono::milliseconds delay, std::function<void()> call) override;
  void cancel(Handle handle) override;

private:
  Handle next = 0;
};
