/*
 * Converts statuses to and from their texts through one table read in both directions, and derives
 * a service's status from Homebrew's entries.
 */
#include "homebrew/service.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<Service::Status, QLatin1String>, 4> rawTexts{{
    {Service::Status::active, QLatin1String("active")},
    {Service::Status::inactive, QLatin1String("inactive")},
    {Service::Status::error, QLatin1String("error")},
    {Service::Status::missing, QLatin1String("missing")},
}};

}  // namespace

QString Service::rawText(Status status) {
  for (const auto& [candidate, text] : rawTexts) {
    if (candidate == status) {
      return text;
    }
  }
  return {};
}

std::optional<Service::Status> Service::statusFromRawText(const QString& text) {
  for (const auto& [status, raw] : rawTexts) {
    if (text == raw) {
      return status;
    }
  }
  return std::nullopt;
}

Service::Status Service::statusFrom(const QString& formulaName,
                                    const QList<HomebrewService>& entries) {
  for (const HomebrewService& entry : entries) {
    if (entry.name != formulaName) {
      continue;
    }
    // The error text is tested before the running flag, so an entry with status "error" and
    // running true still gives error. An absent status compares unequal and leaves the decision to
    // the flag.
    if (entry.status == QStringLiteral("error")) {
      return Status::error;
    }
    return entry.running ? Status::active : Status::inactive;
  }
  return Status::missing;
}
