/*
 * Ties the waits and posted calls of Jobs to the main thread's queue and to the pool's shutdown
 * state.
 */
#include "base/jobs/jobs.h"

#include "base/jobs/main_thread_queue.h"

#include <QCoreApplication>
#include <QThread>

void Jobs::awaitAll(std::vector<std::future<void>> futures) {
  std::exception_ptr failure = waitAll(futures, [](std::future<void>& future) { future.get(); });
  if (failure) {
    std::rethrow_exception(failure);
  }
}

bool Jobs::isMainThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

void Jobs::post(std::function<void()> call) {
  MainThreadQueue::post(std::move(call));
}

bool Jobs::mainThreadWillNotAnswer() {
  if (MainThreadQueue::isClosed()) {
    return true;
  }
  // Off every pool the pointer is null, so a thread that is no pool worker gives up only once the
  // queue is closed.
  const JobPool* pool = JobPool::current();
  return pool != nullptr && pool->isStopping();
}

void Jobs::assertNotOnMainThread() {
  Q_ASSERT_X(!isMainThread(), "Jobs::awaitAll", "the main thread never waits for jobs");
}
