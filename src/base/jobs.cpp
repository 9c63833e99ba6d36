/*
 * Holds the parts of the job system that deal with the main thread: recognising it, queuing calls
 * to it and checking that it does not wait. The main thread is the one the QCoreApplication object
 * belongs to, so these answers depend on that object existing.
 */
#include "base/jobs.h"

#include "base/log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

// The failure is rethrown only once waitAll has returned, in the caller's thread.
void Jobs::awaitAll(std::vector<std::future<void>> futures) {
  std::exception_ptr failure = waitAll(futures, [](std::future<void>& future) { future.get(); });
  if (failure) {
    std::rethrow_exception(failure);
  }
}

// Without an application object no thread counts as the main one.
bool Jobs::isMainThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

// Queued even when called from the main thread itself, so `call` does not run before post()
// returns. Its failure is logged and does not reach the poster.
void Jobs::post(std::function<void()> call) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) {
    Log::error(QStringLiteral("A call for the main thread was dropped: there is no application."));
    return;
  }
  // An exception must not unwind through the event loop, which would end the process.
  QMetaObject::invokeMethod(
      application,
      [call = std::move(call)] {
        try {
          call();
        } catch (const std::exception& error) {
          Log::error(QStringLiteral("A call on the main thread failed: %1")
                         .arg(QString::fromUtf8(error.what())));
        } catch (...) {
          Log::error(QStringLiteral("A call on the main thread failed."));
        }
      },
      Qt::QueuedConnection);
}

bool Jobs::poolIsStopping() {
  const JobPool* pool = JobPool::current();
  return pool != nullptr && pool->isStopping();
}

// Checked only in builds where Qt's assertions are enabled.
void Jobs::assertNotOnMainThread() {
  Q_ASSERT_X(!isMainThread(), "Jobs::awaitAll", "the main thread never waits for jobs");
}
