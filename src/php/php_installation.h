#pragma once

#include "base/text/version_number.h"

#include <QString>

#include <memory>

// One installed PHP version with its full version number. Immutable once made, so the sites that
// keep one as their isolated version can share it across threads.
class PhpInstallation {
public:
  // Reads the version from that version's php-config when it has one, otherwise keeps the
  // major.minor of `version`. Nothing when `version` is no major.minor text. Blocks on the
  // php-config process: background jobs only.
  static std::shared_ptr<const PhpInstallation> make(const QString& version);

  explicit PhpInstallation(VersionNumber versionNumber) : versionNumber(versionNumber) {}

  const VersionNumber versionNumber;
};
