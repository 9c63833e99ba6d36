#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

class JobPool;
class QTimer;

// The end of the application, however it was asked for (the menu's Quit, a termination signal,
// an alert's quit button): the work in hand finishes before the event loop ends, so the shared
// services are never taken away from a job that still uses them and PHP is never left unlinked.
//
// From the request on, the pool takes no work from outside its running jobs (their own child
// jobs still run) and no new relink of the PHP versions may begin. A relink that runs is waited
// for as long as it takes, up to `Limits::relinks`: cut between its unlink and its link it would
// leave no PHP linked. Other jobs get `Limits::otherWork` after the request or after the last
// relink ended, whichever is later. Then the event loop is ended, its nested runs (alerts)
// included. Whoever ends the process afterwards joins the pool only when it has no unfinished
// job left.
//
// When the event loop cannot run any more (the display went away under it), waitWithoutEventLoop()
// holds the main thread for the same waits instead.
//
// request(), waitWithoutEventLoop() and the signal belong to the main thread; the relink calls and
// hasBegun() may come from any thread.
class OrderlyQuit : public QObject {
  Q_OBJECT

public:
  // How long the quit waits; see above.
  struct Limits {
    std::chrono::milliseconds relinks;
    std::chrono::milliseconds otherWork;
  };
  static constexpr Limits standardLimits{std::chrono::minutes(2), std::chrono::seconds(5)};
  using EndEventLoop = std::function<void()>;

  OrderlyQuit(JobPool& pool, EndEventLoop endEventLoop, Limits limits = standardLimits);
  ~OrderlyQuit() override;

  // The process's: over the shared pool, ending QCoreApplication's event loop with status 0.
  static OrderlyQuit& shared();

  // Asks for the quit; `reason` goes into the log. Later requests only log that it is under way.
  void request(const QString& reason);
  bool hasBegun() const;

  // Begins the quit as request() does, without the signal (the user interface can no longer be
  // told), and blocks for the waits above, which a request already made has begun counting. The
  // number of jobs still unfinished at the end.
  int waitWithoutEventLoop(const QString& reason);

  // A relink of the PHP versions asks to begin: refused (false) once the quit has begun. Every
  // granted relink calls relinkEnded() exactly once.
  bool relinkMayBegin();
  void relinkEnded();

  const Limits& limits() const { return bounds; }

Q_SIGNALS:
  // Emitted once, by the request, before anything waits: the user interface closes its alerts.
  void quitRequested();

private:
  using Clock = std::chrono::steady_clock;

  // False when the quit had begun already.
  bool begin(const QString& reason);
  void check();
  // The number of unfinished jobs once the wait is over at `now`; nothing while it goes on.
  std::optional<int> waitIsOver(Clock::time_point now);
  static void logEnd(int unfinished);

  JobPool& pool;
  const EndEventLoop endEventLoop;
  const Limits bounds;
  QTimer* poll = nullptr;

  mutable std::mutex mutex;
  bool begun = false;
  int relinks = 0;
  Clock::time_point requestedAt;
  Clock::time_point otherWorkSince;
};
