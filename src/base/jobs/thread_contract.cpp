/*
 * In debug builds, prints the caller's name to stderr and aborts when an application object exists
 * and the calling thread is not its own.
 */
#include "base/jobs/thread_contract.h"

#ifndef NDEBUG

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>

void assertOnMainThread(const char* where) {
  const QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr || QThread::currentThread() == application->thread()) {
    return;
  }
  std::fprintf(stderr, "%s belongs to the main thread but was called from another one.\n", where);
  std::abort();
}

#endif
