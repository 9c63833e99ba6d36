#pragma once

#include "base/text/version_number.h"

#include <QList>
#include <QStringList>

#include <optional>

// An ordered list of versions that answers which of them satisfy a constraint such as ^8.1.
struct PhpVersionNumberCollection {
  // One version per text, in order. A text that holds no version is left out.
  static PhpVersionNumberCollection make(const QStringList& texts);

  // The versions that satisfy `constraint`, in the collection's order; none when no form reads
  // the constraint. When not strict, an absent patch stands for the highest patch.
  QList<VersionNumber> matching(const QString& constraint, bool strict) const;

  std::optional<VersionNumber> first() const;

  bool operator==(const PhpVersionNumberCollection&) const = default;

  QList<VersionNumber> versions;
};
