#pragma once

#include "base/text/version_number.h"

#include <QString>

#include <memory>
#include <optional>

class PhpInstallation;

// What a site needs to know of the installed PHP: the installation of a major.minor version and
// the version of the linked one. The PHP environment answers in the application; tests answer
// with fixed values.
class SitePhpVersions {
public:
  virtual ~SitePhpVersions() = default;

  // The installed version keyed by major.minor ("8.1"), or null when it is not installed.
  virtual std::shared_ptr<const PhpInstallation> installation(const QString& version) const = 0;
  // The linked PHP's version; nothing while it is not known.
  virtual std::optional<VersionNumber> activeVersion() const = 0;
};
