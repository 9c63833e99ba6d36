/*
 * Creates a new SettingsUserDefaults on each call and keeps no reference to it.
 */
#include "base/settings/active_user_defaults.h"

#include "base/settings/settings_user_defaults.h"

std::shared_ptr<UserDefaults> ActiveUserDefaults::makeDefault() {
  return std::make_shared<SettingsUserDefaults>();
}
