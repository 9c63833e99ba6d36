#pragma once

#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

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

// Qt's single-shot timers on the main thread. The calls still pending go with the object, unrun:
// what waits on a timer goes with the window it belongs to, also when the application quits.
class TimerDelayedCalls : public DelayedCalls {
public:
  TimerDelayedCalls();
  ~TimerDelayedCalls() override;
  TimerDelayedCalls(const TimerDelayedCalls&) = delete;
  TimerDelayedCalls& operator=(const TimerDelayedCalls&) = delete;

  Handle callAfter(std::chrono::milliseconds delay, std::function<void()> call) override;
  void cancel(Handle handle) override;

private:
  Handle next = 0;
  // The parent of the pending timers; the hash finds one to cancel.
  std::unique_ptr<QObject> owner;
  QHash<Handle, QTimer*> pending;
};
