/*
 * Answers the sites' questions about PHP from PhpEnv::shared(), asked again on each call, so
 * nothing is kept here that could go stale.
 */
#include "valet/active_site_php_versions.h"

#include "php/php_env.h"

namespace {

class PhpEnvSitePhpVersions : public SitePhpVersions {
public:
  std::shared_ptr<const PhpInstallation> installation(const QString& version) const override {
    return PhpEnv::shared().cachedPhpInstallations().value(version);
  }

  std::optional<VersionNumber> activeVersion() const override {
    const auto installation = PhpEnv::shared().currentInstall();
    // No current installation means no active version, on which FakeValetSite skips its
    // compatibility check.
    if (!installation) {
      return std::nullopt;
    }
    return installation->version();
  }
};

}  // namespace

std::shared_ptr<SitePhpVersions> ActiveSitePhpVersions::makeDefault() {
  return std::make_shared<PhpEnvSitePhpVersions>();
}
