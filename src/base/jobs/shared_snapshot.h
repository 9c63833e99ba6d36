#pragma once

#include <memory>
#include <mutex>
#include <utility>

// A value that one thread replaces whole while others read it: a reader gets the value current at
// that moment and keeps it alive for as long as it holds it, never a half-replaced one.
//
// The mutex guards only the copy of the pointer. std::atomic<std::shared_ptr> would do the same
// without it, but GCC 12's version ends a load with a relaxed unlock, so a load and the next
// store are unordered (ThreadSanitizer reports them, rightly, as a race).
//
// `Pointer` may be std::weak_ptr<T> for a reference that must not keep its object alive.
template <class T, class Pointer = std::shared_ptr<T>>
class SharedSnapshot {
public:
  SharedSnapshot() = default;
  explicit SharedSnapshot(Pointer initial) : value(std::move(initial)) {}
  SharedSnapshot(const SharedSnapshot&) = delete;
  SharedSnapshot& operator=(const SharedSnapshot&) = delete;

  Pointer load() const {
    const std::lock_guard lock(mutex);
    return value;
  }

  void store(Pointer next) { exchange(std::move(next)); }

  // The value before, released by the caller outside the lock.
  Pointer exchange(Pointer next) {
    const std::lock_guard lock(mutex);
    return std::exchange(value, std::move(next));
  }

private:
  mutable std::mutex mutex;
  Pointer value;
};
