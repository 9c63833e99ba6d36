#include "base/jobs/main_thread_queue.h"

#include "base/jobs/thread_contract.h"
#include "base/log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>

std::atomic<bool> MainThreadQueue::closed{false};
std::mutex MainThreadQueue::mutex;
std::deque<std::function<void()>> MainThreadQueue::pending;

void MainThreadQueue::post(std::function<void()> call) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) {
    Log::error(QStringLiteral("A call for the main thread was dropped: there is no application."));
    return;
  }
  if (closed.load()) {
    return;
  }
  MainThreadQueue* receiver = nullptr;
  {
    const std::lock_guard lock(mutex);
    receiver = receiverFor(application);
    pending.push_back(std::move(call));
  }
  QMetaObject::invokeMethod(receiver, "runNext", Qt::QueuedConnection);
}

MainThreadQueue* MainThreadQueue::receiverFor(QObject* application) {
  // Made once and kept for the whole process, since calls may still be posted while statics are
  // being destroyed. The application object makes it on the main thread (see makeReceiver);
  // only an application made in some other way leaves it to whichever thread posts first.
  static MainThreadQueue* receiver = nullptr;
  if (receiver == nullptr) {
    receiver = new MainThreadQueue;
    receiver->moveToThread(application->thread());
  }
  return receiver;
}

void MainThreadQueue::makeReceiver() {
  const std::lock_guard lock(mutex);
  receiverFor(QCoreApplication::instance());
}

// Qt reads the receiver on the main thread before our lock is taken there, and the event that
// brings it across from a worker rests on Qt's own locks, which the race detectors cannot see:
// made on the main thread itself, it never crosses.
namespace {
void makeMainThreadQueueReceiver() {
  MainThreadQueue::makeReceiver();
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(makeMainThreadQueueReceiver)

void MainThreadQueue::dropPending() {
  assertOnMainThread("MainThreadQueue::dropPending");
  std::deque<std::function<void()>> dropped;
  {
    const std::lock_guard lock(mutex);
    dropped.swap(pending);
  }
}

void MainThreadQueue::closeForGood() {
  closed.store(true);
  std::deque<std::function<void()>> dropped;
  {
    const std::lock_guard lock(mutex);
    dropped.swap(pending);
  }
}

bool MainThreadQueue::isClosed() {
  return closed.load();
}

void MainThreadQueue::runNext() {
  std::function<void()> call;
  {
    const std::lock_guard lock(mutex);
    if (pending.empty()) {
      return;
    }
    call = std::move(pending.front());
    pending.pop_front();
  }
  // An exception must not unwind through the event loop, which would end the process.
  try {
    call();
  } catch (const std::exception& error) {
    Log::error(QStringLiteral("A call on the main thread failed: %1")
                   .arg(QString::fromUtf8(error.what())));
  } catch (...) {
    Log::error(QStringLiteral("A call on the main thread failed."));
  }
}
