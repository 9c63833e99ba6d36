#include "php/switch_environment.h"

#include "valet/valet.h"

SwitchEnvironment SwitchEnvironment::current() {
  SwitchEnvironment environment;
  environment.valetSupportsIsolation =
      Valet::shared().hasFeature(Valet::FeatureFlag::isolatedSites);
  return environment;
}
