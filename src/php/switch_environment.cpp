#include "php/switch_environment.h"

#include "php/php_env.h"
#include "valet/valet.h"

SwitchEnvironment SwitchEnvironment::current() {
  const PhpEnv& php = PhpEnv::shared();
  SwitchEnvironment environment;
  environment.availableVersions = php.availablePhpVersions();
  environment.aliasVersion = php.phpAliasVersion();
  environment.valetSupportsIsolation =
      Valet::shared().hasFeature(Valet::FeatureFlag::isolatedSites);
  // The isolated sites' versions join here once the site scan publishes its sites.
  return environment;
}
