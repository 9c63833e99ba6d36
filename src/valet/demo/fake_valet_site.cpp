/*
 * Builds a site from given values where a scanned one would read its files. The constraint and the
 * isolated version have to be set before evaluateCompatibility() runs at the end of the
 * constructor.
 */
#include "valet/demo/fake_valet_site.h"

#include "php/php_installation.h"
#include "valet/active_site_php_versions.h"

FakeValetSite::FakeValetSite(const QString& name, const QString& tld, bool secured,
                             const QString& path, bool linked, const std::optional<QString>& driver,
                             const QString& constraint,
                             const std::optional<QString>& isolatedVersion)
    : ValetSite(name, tld, path, std::nullopt, false) {
  this->secured = secured;
  preferredPhpVersion = constraint;
  preferredPhpVersionSource =
      constraint.isEmpty() ? PhpVersionSource::unknown : PhpVersionSource::require;
  this->driver = driver;
  driverDeterminedByComposer = true;
  if (linked) {
    aliasPath = path;
  }
  if (isolatedVersion) {
    isolatedPhpVersion = PhpInstallation::make(*isolatedVersion);
  }
  // With no active PHP the check is skipped, even for an isolated site, and the compatibility
  // keeps the value ValetSite gave it.
  if (ActiveSitePhpVersions::shared()->activeVersion()) {
    evaluateCompatibility();
  }
}
