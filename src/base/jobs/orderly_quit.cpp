/*
 * Lets work in hand finish within time limits before the event loop is ended. begin() marks the
 * quit once and closes the pool to outside work; after that either a timer calls check() or a
 * blocking loop sleeps between looks, and both ask waitIsOver() whether to go on. The relink count
 * and the start of the other jobs' wait change under the mutex, since relinks may end on other
 * threads.
 */
#include "base/jobs/orderly_quit.h"

#include "base/jobs/job_pool.h"
#include "base/jobs/thread_contract.h"
#include "base/log.h"

#include <QCoreApplication>
#include <QTimer>

#include <thread>

namespace {

constexpr std::chrono::milliseconds pollInterval{20};

qint64 secondsOf(std::chrono::milliseconds span) {
  return std::chrono::duration_cast<std::chrono::seconds>(span).count();
}

}  // namespace

OrderlyQuit::OrderlyQuit(JobPool& pool, EndEventLoop endEventLoop, Limits limits)
    : pool(pool), endEventLoop(std::move(endEventLoop)), bounds(limits) {
}

OrderlyQuit::~OrderlyQuit() = default;

OrderlyQuit& OrderlyQuit::shared() {
  // The pool is made first, so that it outlives this object.
  JobPool& pool = JobPool::shared();
  static OrderlyQuit quit(pool, [] { QCoreApplication::exit(0); });
  return quit;
}

bool OrderlyQuit::hasBegun() const {
  const std::lock_guard lock(mutex);
  return begun;
}

// The test and the count share one lock with begin(), so a relink is either counted before the
// quit begins or refused.
bool OrderlyQuit::relinkMayBegin() {
  const std::lock_guard lock(mutex);
  if (begun) {
    return false;
  }
  ++relinks;
  return true;
}

void OrderlyQuit::relinkEnded() {
  const std::lock_guard lock(mutex);
  --relinks;
  // The other jobs' wait starts afresh when the last relink ends: with the standard limits, a
  // relink ending 90 s after the request gives them until 95 s.
  if (begun && relinks == 0) {
    otherWorkSince = Clock::now();
  }
}

void OrderlyQuit::request(const QString& reason) {
  assertOnMainThread("OrderlyQuit::request");
  if (!begin(reason)) {
    return;
  }
  Q_EMIT quitRequested();
  poll = new QTimer(this);
  poll->setInterval(pollInterval);
  connect(poll, &QTimer::timeout, this, &OrderlyQuit::check);
  poll->start();
  // With nothing in hand the quit ends here, without waiting for the first tick.
  check();
}

int OrderlyQuit::waitWithoutEventLoop(const QString& reason) {
  assertOnMainThread("OrderlyQuit::waitWithoutEventLoop");
  begin(reason);
  // Null unless request() began the quit; this loop takes over from the timer.
  if (poll != nullptr) {
    poll->stop();
  }
  for (;;) {
    if (const std::optional<int> unfinished = waitIsOver(Clock::now())) {
      logEnd(*unfinished);
      return *unfinished;
    }
    std::this_thread::sleep_for(pollInterval);
  }
}

bool OrderlyQuit::begin(const QString& reason) {
  {
    const std::lock_guard lock(mutex);
    if (begun) {
      Log::info(QStringLiteral("Corvane is already quitting (") + reason + QStringLiteral(")."));
      return false;
    }
    begun = true;
    requestedAt = Clock::now();
    otherWorkSince = requestedAt;
  }
  pool.refuseOutsideWork();
  Log::info(QStringLiteral("Corvane quits (") + reason +
            QStringLiteral("): it waits up to %1 s for a switch of the PHP versions in progress "
                           "and up to %2 s for other work in hand.")
                .arg(secondsOf(bounds.relinks))
                .arg(secondsOf(bounds.otherWork)));
  return true;
}

void OrderlyQuit::check() {
  if (const std::optional<int> unfinished = waitIsOver(Clock::now())) {
    // Stopped first, so that no later tick ends the loop a second time.
    poll->stop();
    logEnd(*unfinished);
    endEventLoop();
  }
}

std::optional<int> OrderlyQuit::waitIsOver(Clock::time_point now) {
  int relinking = 0;
  Clock::time_point since;
  {
    const std::lock_guard lock(mutex);
    relinking = relinks;
    since = otherWorkSince;
  }
  if (relinking > 0) {
    // Counted from the request, whatever other jobs do; once it runs out, they get no further time
    // either.
    if (now - requestedAt < bounds.relinks) {
      return std::nullopt;
    }
    Log::error(QStringLiteral("A switch of the PHP versions still ran after %1 s: Corvane quits "
                              "without waiting any longer.")
                   .arg(secondsOf(bounds.relinks)));
    return pool.unfinishedJobs();
  }
  const int unfinished = pool.unfinishedJobs();
  if (unfinished > 0 && now - since < bounds.otherWork) {
    return std::nullopt;
  }
  return unfinished;
}

void OrderlyQuit::logEnd(int unfinished) {
  if (unfinished == 0) {
    Log::info(QStringLiteral("The work in hand has ended: Corvane quits."));
  } else {
    Log::warning(QStringLiteral("%1 job(s) still ran after the wait: Corvane quits without them.")
                     .arg(unfinished));
  }
}
