#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>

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
// request() and the signal belong to the main thread; the relink calls and hasBegun() may come
// from any thread.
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

  void check();
  void finish(int unfinished);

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
