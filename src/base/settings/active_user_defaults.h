#pragma once

#include "base/jobs/active_instance.h"
#include "base/settings/user_defaults.h"

// The process-wide user defaults: the platform's store unless a test put another in place.
class ActiveUserDefaults : public ActiveInstance<UserDefaults, ActiveUserDefaults> {
public:
  static std::shared_ptr<UserDefaults> makeDefault();
};
