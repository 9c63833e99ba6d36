/*
 * Keeps a hash entry for a waiting call until its timeout or a cancel takes it out, so the same
 * handle finds nothing afterwards.
 */
#include "domain_list/delayed_calls.h"

#include <QTimer>

TimerDelayedCalls::TimerDelayedCalls() : owner(std::make_unique<QObject>()) {
}

TimerDelayedCalls::~TimerDelayedCalls() = default;

DelayedCalls::Handle TimerDelayedCalls::callAfter(std::chrono::milliseconds delay,
                                                  std::function<void()> call) {
  const Handle handle = ++next;
  auto* timer = new QTimer(owner.get());
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, timer, [this, timer, handle, call = std::move(call)] {
    pending.remove(handle);
    // The call may end this object: the timer that runs it, and the call, go only afterwards.
    timer->setParent(nullptr);
    timer->deleteLater();
    call();
  });
  pending.insert(handle, timer);
  timer->start(delay);
  return handle;
}

void TimerDelayedCalls::cancel(Handle handle) {
  // take() gives null for a handle that is no longer in the hash. The timer is stopped as well,
  // because deleteLater leaves it alive until control returns to the event loop.
  if (QTimer* timer = pending.take(handle)) {
    timer->stop();
    timer->deleteLater();
  }
}
