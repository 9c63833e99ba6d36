/*
 * Supplies a new platform launcher as the default for the shared instance.
 */
#include "apps/active_application_launcher.h"

#include "apps/platform_application_launcher.h"

std::shared_ptr<ApplicationLauncher> ActiveApplicationLauncher::makeDefault() {
  return std::make_shared<PlatformApplicationLauncher>();
}
