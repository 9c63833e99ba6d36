/*
 * Makes the platform's own launcher the default instance of ActiveApplicationLauncher.
 */
#include "valet/active_application_launcher.h"

#include "valet/platform_application_launcher.h"

std::shared_ptr<ApplicationLauncher> ActiveApplicationLauncher::makeDefault() {
  return std::make_shared<PlatformApplicationLauncher>();
}
