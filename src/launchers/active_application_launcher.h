#pragma once

#include "base/jobs/active_instance.h"
#include "launchers/application_launcher.h"

// The process-wide launcher: the platform's own unless a test put another in place.
class ActiveApplicationLauncher
    : public ActiveInstance<ApplicationLauncher, ActiveApplicationLauncher> {
public:
  static std::shared_ptr<ApplicationLauncher> makeDefault();
};
