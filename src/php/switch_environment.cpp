/*
 * Gathers the PHP versions and Valet's isolation facts into one value for a switch.
 */
#include "php/switch_environment.h"

#include "php/php_env.h"
#include "php/valet_facts.h"

SwitchEnvironment SwitchEnvironment::current() {
  const PhpEnv& php = PhpEnv::shared();
  SwitchEnvironment environment;
  environment.availableVersions = php.availablePhpVersions();
  environment.aliasVersion = php.phpAliasVersion();
  // Both isolation answers come from this one held object, even if the active instance is replaced
  // in between.
  const std::shared_ptr<const ValetFacts> valet = ActiveValetFacts::shared();
  environment.valetSupportsIsolation = valet->isolatesSites();
  environment.isolatedVersions = valet->isolatedPhpVersions();
  return environment;
}
