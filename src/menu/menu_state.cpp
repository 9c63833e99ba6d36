/*
 * Copies what the menu shows out of the PHP environment, the preferences and the preset helper
 * into one value. capture() starts from the defaults and lets two helpers fill in the installation
 * and the settings.
 */
#include "menu/menu_state.h"

#include "base/settings/preferences.h"
#include "php/ini_file_lookup.h"
#include "php/php_env.h"
#include "php/preset_helper.h"
#include "php/xdebug.h"

namespace {

void captureInstallation(MenuState& state, const ActivePhpInstallation* installation) {
  // Without an installation the defaults stay: no version, limits or extensions, and no error
  // state.
  if (!installation) {
    return;
  }
  state.activeVersion = installation->version();
  state.hasErrorState = installation->hasErrorState();
  state.limits = installation->limits();
  state.extensions = allExtensions(installation->iniFiles());
  // Keeps "Xdebug not configured" (no value) apart from "configured with no active mode" (an empty
  // list).
  if (lastIniFileWithKey(installation->iniFiles(), QStringLiteral("xdebug.mode"))) {
    state.xdebugModes = Xdebug::activeModes(installation->iniFiles());
  }
}

void captureSettings(MenuState& state, const Preferences& preferences) {
  const auto on = [&preferences](PreferenceName name) { return preferences.isEnabled(name); };
  state.displayGlobalVersionSwitcher = on(PreferenceName::displayGlobalVersionSwitcher);
  state.displayServicesManager = on(PreferenceName::displayServicesManager);
  state.displayValetIntegration = on(PreferenceName::displayValetIntegration);
  state.displayPhpConfigFinder = on(PreferenceName::displayPhpConfigFinder);
  state.displayComposerToolkit = on(PreferenceName::displayComposerToolkit);
  state.displayLimitsWidget = on(PreferenceName::displayLimitsWidget);
  state.displayExtensions = on(PreferenceName::displayExtensions);
  state.displayPresets = on(PreferenceName::displayPresets);
  state.displayMisc = on(PreferenceName::displayMisc);
  state.showPhpDoctorSuggestions = on(PreferenceName::showPhpDoctorSuggestions);
  state.fullPhpVersionDynamicIcon = on(PreferenceName::fullPhpVersionDynamicIcon);
  // Without custom preferences `presets` stays absent, which differs from a loaded but empty list.
  if (const auto custom = preferences.customPreferences()) {
    state.presets = custom->presets;
  }
}

}  // namespace

QString MenuState::activeShortVersion() const {
  return activeVersion ? activeVersion->shortText() : QString();
}

MenuState MenuState::capture(const PhpEnv& php, const Preferences& preferences, int warningCount) {
  MenuState state;
  state.busy = php.isBusy.load();
  // The pointer returned by currentInstall() lives until the end of this statement, so the raw
  // pointer is valid throughout the call.
  captureInstallation(state, php.currentInstall().get());
  state.availableVersions = php.availablePhpVersions();
  state.incompatibleVersions = php.incompatiblePhpVersions();
  const auto installations = php.cachedPhpInstallations();
  for (auto it = installations.cbegin(); it != installations.cend(); ++it) {
    // Null installations are skipped, so a version in availableVersions may have no number here
    // and lookups must allow for that.
    if (it.value()) {
      state.installedVersionNumbers.insert(it.key(), it.value()->versionNumber);
    }
  }
  state.aliasVersion = php.phpAliasVersion();
  captureSettings(state, preferences);
  state.hasRollbackPreset = PresetHelper::rollbackPreset().has_value();
  state.warningCount = warningCount;
  return state;
}
