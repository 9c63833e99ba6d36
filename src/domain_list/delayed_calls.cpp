/*
 * Each scheduled call gets a timer of its own, filed under its handle until it fires or a cancel
 * takes it out.
 */
#include "domain_list/delayed_calls.h"

#include <QHash>
#include <QTimer>

#include <memory>

namespace {

// The timers still pending, so that a cancel can stop one before it fires.
QHash<DelayedCalls::Handle, QTimer*>& pending() {
  static QHash<DelayedCalls::Handle, QTimer*> timers;
  return timers;
}

}  // namespace

DelayedCalls::Handle TimerDelayedCalls::callAfter(std::chrono::milliseconds delay,
                                                  std::function<void()> call) {
  const Handle handle = ++next;
  auto* timer = new QTimer;
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, handle, call = std::move(call)] {
    // The entry goes before the call runs, so a cancel made from inside the call finds nothing.
    // The timer is still emitting its signal here, hence the deferred deletion.
    pending().remove(handle);
    timer->deleteLater();
    call();
  });
  pending().insert(handle, timer);
  timer->start(delay);
  return handle;
}

void TimerDelayedCalls::cancel(Handle handle) {
  if (QTimer* timer = pending().take(handle)) {
    timer->stop();
    timer->deleteLater();
  }
}
