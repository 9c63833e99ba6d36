/*
 * Turns a finished future into an object that holds either the job's result or its exception, so
 * that a continuation can examine both without a try block. of() is the only way in, as the
 * constructors are private.
 */
#pragma once

#include <exception>
#include <future>
#include <optional>
#include <utility>

// What a job came to, as its continuation on the main thread sees it: the result, or the
// failure it threw.
template <class T>
class JobOutcome {
public:
  // get() empties the future, so this works once for each future, and it would block if the job
  // were still running.
  static JobOutcome of(std::future<T>& finished) {
    try {
      return JobOutcome(finished.get(), nullptr);
    } catch (...) {
      return JobOutcome(std::nullopt, std::current_exception());
    }
  }

  bool succeeded() const { return !error; }
  // Only after success.
  T& value() { return *result; }
  // Moves the result out, so a later value() or valueOr() finds only what the move left behind.
  T valueOr(T fallback) { return succeeded() ? std::move(*result) : std::move(fallback); }
  const std::exception_ptr& failure() const { return error; }

private:
  JobOutcome(std::optional<T> result, std::exception_ptr error)
      : result(std::move(result)), error(std::move(error)) {}

  // Holds a value exactly when `error` is null.
  std::optional<T> result;
  std::exception_ptr error;
};

// A job without a result needs its own form, since std::optional<void> is not allowed; success is
// simply the absence of an error.
template <>
class JobOutcome<void> {
public:
  static JobOutcome of(std::future<void>& finished) {
    try {
      finished.get();
      return JobOutcome(nullptr);
    } catch (...) {
      return JobOutcome(std::current_exception());
    }
  }

  bool succeeded() const { return !error; }
  const std::exception_ptr& failure() const { return error; }

private:
  explicit JobOutcome(std::exception_ptr error) : error(std::move(error)) {}

  std::exception_ptr error;
};
