/*
 * Gathers the environment and the settings into plain values, so that everything decided later
 * from one state rests on the same readings.
 */
#include "menu/icon/status_icon_state.h"

#include "base/settings/preferences.h"
#include "php/php_env.h"

StatusIconState StatusIconState::current() {
  const PhpEnv& environment = PhpEnv::shared();
  const Preferences& preferences = Preferences::shared();
  StatusIconState state;
  state.busy = environment.isBusy.load();
  state.dynamicIcon = preferences.isEnabled(PreferenceName::shouldDisplayDynamicIcon);
  state.fullVersion = preferences.isEnabled(PreferenceName::fullPhpVersionDynamicIcon);
  state.iconType = preferences.cachedString(PreferenceName::iconTypeToDisplay);
  // Without a current installation the version stays empty, which rules out drawing any text.
  if (const auto installation = environment.currentInstall()) {
    state.version = installation->version();
  }
  return state;
}
