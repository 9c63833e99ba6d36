#pragma once

#include "homebrew/homebrew_formula.h"
#include "homebrew/homebrew_service.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// One tracked Homebrew service as the status menu shows it.
struct Service {
  enum class Status { active, inactive, error, missing };

  HomebrewFormula formula;
  Status status;

  // "active", "inactive", "error", "missing".
  static QString rawText(Status status);
  // The status whose raw text is exactly `text`, or nothing.
  static std::optional<Status> statusFromRawText(const QString& text);

  // The status of the formula named `formulaName` over Homebrew's entries, decided by the first
  // entry of exactly that name: none is missing, the status text "error" is an error, otherwise
  // running or not. Nothing else of the entry counts.
  static Status statusFrom(const QString& formulaName, const QList<HomebrewService>& entries);

  bool operator==(const Service& other) const {
    return formula == other.formula && status == other.status;
  }
};

inline size_t qHash(const Service& service, size_t seed = 0) {
  return qHashMulti(seed, service.formula.name(), service.formula.elevated(),
                    Service::rawText(service.status));
}
