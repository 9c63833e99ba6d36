#include "base/jobs/job_pool.h"

#include "base/log.h"

#include <algorithm>

namespace {
thread_local JobPool* currentPool = nullptr;
}

JobPool::JobPool(std::chrono::milliseconds idleTimeout, int workerLimit)
    : idleTimeout(idleTimeout), workerLimit(workerLimit) {
}

JobPool::~JobPool() {
  shutDown();
}

void JobPool::shutDown() {
  std::deque<Task> dropped;
  std::map<std::thread::id, std::thread> remaining;
  {
    const std::lock_guard lock(mutex);
    stopping.store(true);
    dropped.swap(urgent);
    dropped.insert(dropped.end(), background.begin(), background.end());
    background.clear();
    remaining.swap(workers);
    ended.clear();
  }
  wake.notify_all();
  // Dropping the tasks outside the lock breaks their promises, which may wake other jobs.
  dropped.clear();
  for (auto& [id, thread] : remaining) {
    // exit() called from inside a job must not wait for that very job.
    if (id == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }
}

JobPool& JobPool::shared() {
  // The log is made first so that it outlives the pool: jobs still running while the pool shuts
  // down may write to it.
  Log::shared();
  static JobPool pool;
  return pool;
}

JobPool* JobPool::current() {
  return currentPool;
}

void JobPool::refuseOutsideWork() {
  const std::lock_guard lock(mutex);
  outsideWorkRefused = true;
}

int JobPool::unfinishedJobs() const {
  const std::lock_guard lock(mutex);
  return running + static_cast<int>(urgent.size() + background.size());
}

void JobPool::submit(Task task, JobPriority priority) {
  std::unique_lock lock(mutex);
  if (stopping.load() || (outsideWorkRefused && currentPool != this)) {
    // The task goes outside the lock: its captures may break promises that wake other jobs.
    lock.unlock();
    task = nullptr;
    return;
  }
  auto& queue = priority == JobPriority::userInitiated ? urgent : background;
  queue.push_back(std::move(task));
  // Every idle worker takes one queued task; any task beyond them gets a new worker while the
  // pool is below its limit, or when a worker of the pool queued it.
  const bool beyondIdle = urgent.size() + background.size() > static_cast<size_t>(idle);
  const int alive = static_cast<int>(workers.size() - ended.size());
  if (beyondIdle && (alive < workerLimit || currentPool == this)) {
    startWorker();
  } else {
    wake.notify_one();
  }
}

int JobPool::defaultWorkerLimit() {
  return std::max(4, static_cast<int>(std::thread::hardware_concurrency()));
}

int JobPool::workerCount() const {
  const std::lock_guard lock(mutex);
  return static_cast<int>(workers.size() - ended.size());
}

void JobPool::startWorker() {
  joinEndedWorkers();
  std::thread thread([this] { work(); });
  const auto id = thread.get_id();
  workers.emplace(id, std::move(thread));
}

void JobPool::joinEndedWorkers() {
  // An ended worker no longer touches the pool, so joining it under the lock is quick and safe.
  for (const auto& id : ended) {
    auto found = workers.find(id);
    found->second.join();
    workers.erase(found);
  }
  ended.clear();
}

void JobPool::work() {
  currentPool = this;
  std::unique_lock lock(mutex);
  Task task;
  while (waitForTask(lock, task)) {
    ++running;
    lock.unlock();
    task();
    task = nullptr;
    lock.lock();
    --running;
  }
  if (!stopping.load()) {
    ended.push_back(std::this_thread::get_id());
  }
}

bool JobPool::waitForTask(std::unique_lock<std::mutex>& lock, Task& task) {
  ++idle;
  const bool found = wake.wait_for(lock, idleTimeout, [this] {
    return stopping.load() || !urgent.empty() || !background.empty();
  });
  --idle;
  if (!found || stopping.load()) {
    return false;
  }
  auto& queue = urgent.empty() ? background : urgent;
  task = std::move(queue.front());
  queue.pop_front();
  return true;
}
