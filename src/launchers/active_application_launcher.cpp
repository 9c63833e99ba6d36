#include "launchers/active_application_launcher.h"

#include "launchers/platform_application_launcher.h"

std::shared_ptr<ApplicationLauncher> ActiveApplicationLauncher::makeDefault() {
  return std::make_shared<PlatformApplicationLauncher>();
}
