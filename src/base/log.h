#pragma once

#include <QString>

#include <atomic>

// The console logger: one line per call on standard output, filtered by one process-wide level.
class Log {
public:
  enum class Verbosity { error = 1, warning = 2, info = 3, performance = 4 };

  static Log& shared();

  Verbosity verbosity() const { return level.load(std::memory_order_relaxed); }
  void setVerbosity(Verbosity value) { level.store(value, std::memory_order_relaxed); }

  static void error(const QString& text);
  static void warning(const QString& text);
  static void info(const QString& text);
  static void performance(const QString& text);

private:
  Log() = default;
  static void write(Verbosity needed, const char* prefix, const QString& text);

  std::atomic<Verbosity> level{Verbosity::warning};
};
