#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// Which queued job a free worker takes first: work the user is waiting for goes ahead of
// background upkeep.
enum class JobPriority { userInitiated, utility };

// An elastic pool of worker threads. A worker starts whenever a job is queued and no worker is
// idle, up to `workerLimit` workers; past the limit jobs wait for a worker to come free. A job
// queued by one of the pool's own workers, which that job may wait for (a fan-out), gets a worker
// of its own past the limit too, which runs that job and then ends, so a job waiting on jobs it
// started itself never waits on a full pool (the pool cannot deadlock) nor behind jobs from
// outside, and those never run on more than `workerLimit` workers. Idle workers end after
// `idleTimeout`.
//
// On shutDown (and destruction) queued jobs are dropped (their futures report a broken promise)
// and running jobs are waited for. Before that, an application that is ending can refuse work
// from outside: jobs that run may still start the jobs they wait for, so each can finish, but
// nothing new begins.
class JobPool {
public:
  using Task = std::function<void()>;

  explicit JobPool(std::chrono::milliseconds idleTimeout = std::chrono::seconds(2),
                   int workerLimit = defaultWorkerLimit());
  ~JobPool();
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;

  // The process-wide pool; it lives until static destruction.
  static JobPool& shared();

  // The pool whose worker is running the calling thread, or null off every pool.
  static JobPool* current();

  // Queues `task`. Tasks must not throw; after shutdown has begun they are dropped unrun.
  void submit(Task task, JobPriority priority = JobPriority::utility);

  // True once shutdown has begun; jobs that wait for something outside the pool watch it.
  bool isStopping() const { return stopping.load(); }

  // From now on a task submitted by a thread that is not one of this pool's workers is dropped
  // unrun; the tasks of running jobs are still taken.
  void refuseOutsideWork();
  // Jobs queued or running right now.
  int unfinishedJobs() const;

  // Drops the queued tasks and joins every worker, after the running tasks have returned. A
  // second call does nothing.
  void shutDown();

  // Workers alive right now (busy or idle).
  int workerCount() const;

  // About one worker per core, and never fewer than four.
  static int defaultWorkerLimit();

private:
  // Runs `first`, when given, then queued tasks until idle for `idleTimeout`.
  void work(Task first);
  bool waitForTask(std::unique_lock<std::mutex>& lock, Task& task);
  void startWorker(Task first);
  int aliveWorkers() const;
  void joinEndedWorkers();

  const std::chrono::milliseconds idleTimeout;
  const int workerLimit;
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::deque<Task> urgent;
  std::deque<Task> background;
  std::map<std::thread::id, std::thread> workers;
  std::vector<std::thread::id> ended;
  int idle = 0;
  int running = 0;
  bool outsideWorkRefused = false;
  std::atomic<bool> stopping{false};
};
