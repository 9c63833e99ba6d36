#pragma once

#include "app/doctor/warning.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

// The doctor: the fixed list of problems it can find and the list of those the last evaluation
// found. The found list belongs to the main thread: an evaluation runs in a background job,
// builds its own list and hands the whole of it to the main thread in one go. When a newer
// evaluation starts while an older one still runs, the older one stops and publishes nothing,
// so overlapping evaluations publish one list.
class WarningManager : public QObject {
  Q_OBJECT

public:
  static WarningManager& shared();

  // The possible warnings, in evaluation order. The program uses defaultEvaluations().
  explicit WarningManager(std::vector<Warning> evaluations);

  // Running Corvane translated on Apple silicon; helpers neither on the PATH nor linkable.
  static std::vector<Warning> defaultEvaluations();

  const std::vector<Warning>& evaluations() const { return possible; }

  // The warnings the last evaluation found, in evaluation order. Main thread.
  const std::vector<Warning>& warnings() const { return found; }

  // Evaluates anew: every possible warning when the environment holds "EXTREME_DOCTOR_MODE"
  // (whatever its value), else those whose check reports the problem, one check after the other.
  // Then, unless a newer evaluation has begun meanwhile, publishes the list on the main thread
  // and has the status menu rebuilt. Blocks on the checks: background jobs only. Returns before
  // the list is published.
  void checkForWarnings();

Q_SIGNALS:
  // The found list was replaced (main thread).
  void warningsChanged();

private:
  // The warnings whose check reports the problem, logged as they are found; nothing when a
  // newer evaluation has started meanwhile.
  std::optional<std::vector<Warning>> evaluate(std::uint64_t generation) const;
  bool isCurrent(std::uint64_t generation) const { return latest.load() == generation; }
  void publish(std::uint64_t generation, std::vector<Warning> list);

  const std::vector<Warning> possible;
  std::vector<Warning> found;
  std::atomic<std::uint64_t> latest{0};
};
