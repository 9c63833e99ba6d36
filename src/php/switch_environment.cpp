#include "php/switch_environment.h"

#include "php/php_env.h"
#include "valet/valet.h"
#include "valet/valet_site.h"

SwitchEnvironment SwitchEnvironment::current() {
  const PhpEnv& php = PhpEnv::shared();
  SwitchEnvironment environment;
  environment.availableVersions = php.availablePhpVersions();
  environment.aliasVersion = php.phpAliasVersion();
  environment.valetSupportsIsolation =
      Valet::shared().hasFeature(Valet::FeatureFlag::isolatedSites);
  for (const auto& site : Valet::shared().sites()) {
    if (site->isolatedPhpVersion) {
      environment.isolatedVersions.append(site->isolatedPhpVersion->versionNumber.shortText());
    }
  }
  return environment;
}
