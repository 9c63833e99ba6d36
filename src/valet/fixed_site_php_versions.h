/*
 * Answers from a table of installations that the constructor builds and nothing changes later. The
 * active version is kept apart and is not checked against the table.
 */
#pragma once

#include "php/php_installation.h"
#include "valet/site_php_versions.h"

#include <QHash>

#include <utility>

// Site PHP facts given up front: the installed major.minor versions and the linked version.
class FixedSitePhpVersions : public SitePhpVersions {
public:
  FixedSitePhpVersions(const QStringList& installed, std::optional<VersionNumber> active)
      : active(std::move(active)) {
    for (const QString& version : installed) {
      // The key is the text as given, so a lookup must spell it the same way: "8.1" finds the
      // entry made from "8.1", "8.1.0" does not.
      installations.insert(version,
                           std::make_shared<const PhpInstallation>(VersionNumber::make(version)));
    }
  }

  std::shared_ptr<const PhpInstallation> installation(const QString& version) const override {
    // A version that was not given yields a null pointer.
    return installations.value(version);
  }
  std::optional<VersionNumber> activeVersion() const override { return active; }

private:
  QHash<QString, std::shared_ptr<const PhpInstallation>> installations;
  std::optional<VersionNumber> active;
};
