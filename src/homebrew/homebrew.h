#pragma once

#include <atomic>

// Lets a test run go without Homebrew's package information. Off when the process starts;
// nothing in the application turns it on. Read from worker threads, hence atomic.
class Homebrew {
public:
  static inline std::atomic<bool> fake{false};
};
