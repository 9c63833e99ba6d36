#pragma once

#include "base/text/version_number.h"

#include <ostream>

// Readable versions in failure messages.
inline void PrintTo(const VersionNumber& version, std::ostream* out) {
  *out << version.text().toStdString();
}
