#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Holds the threads that pass it while it is shut, until the test opens it; a test that never
// opens it is let through after half a minute rather than hanging.
class Gate {
public:
  explicit Gate(bool open = false) : opened(open) {}

  void open() {
    const std::lock_guard lock(mutex);
    opened = true;
    changed.notify_all();
  }
  void close() {
    const std::lock_guard lock(mutex);
    opened = false;
  }
  void pass() {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(30), [this] { return opened; });
  }

private:
  std::mutex mutex;
  std::condition_variable changed;
  bool opened;
};
