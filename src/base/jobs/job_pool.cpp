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
  // Every idle worker takes one queued task; a task beyond them gets a new worker while the pool
  // is below its limit. A task that a worker of the pool queued (its parent may wait for it) gets
  // one past the limit too, and that worker runs this very task: handed the oldest queued one
  // instead, it would leave the child waiting behind work from outside.
  const bool beyondIdle = urgent.size() + background.size() + 1 > static_cast<size_t>(idle);
  if (beyondIdle && currentPool == this && aliveWorkers() >= workerLimit) {
    ++running;
    startWorker(std::move(task));
    return;
  }
  auto& queue = priority == JobPriority::userInitiated ? urgent : background;
  queue.push_back(std::move(task));
  if (beyondIdle && aliveWorkers() < workerLimit) {
    startWorker({});
  } else {
    wake.notify_one();
  }
}

int JobPool::defaultWorkerLimit() {
  return std::max(4, static_cast<int>(std::thread::hardware_concurrency()));
}

int JobPool::workerCount() const {
  const std::lock_guard lock(mutex);
  return aliveWorkers();
}

int JobPool::aliveWorkers() const {
  return static_cast<int>(workers.size() - ended.size());
}

void JobPool::startWorker(Task first) {
  joinEndedWorkers();
  std::thread thread([this, first = std::move(first)]() mutable { work(std::move(first)); });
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

void JobPool::work(Task first) {
  currentPool = this;
  std::unique_lock lock(mutex);
  // A task handed over at the start was counted as running when it was.
  Task task = std::move(first);
  bool counted = static_cast<bool>(task);
  while (counted || waitForTask(lock, task)) {
    if (!counted) {
      ++running;
    }
    counted = false;
    lock.unlock();
    task();
    task = nullptr;
    lock.lock();
    --running;
    // A worker started past the limit for a child leaves once it is done, so that work from
    // outside never runs on more workers than the limit.
    if (aliveWorkers() > workerLimit) {
      break;
    }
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
