/*
 * Maps each PreferenceName to its spelling, its storage key and its value type through one
 * constant table. The enumerator's number is the index into the table, so rows and enumerators
 * must stay in the same order. The three lookup functions all go through entry().
 */
#include "base/settings/preference_name.h"

namespace {

struct NameEntry {
  const char* caseName;
  // Can differ from the enumerator: automaticBackgroundUpdateCheck is stored as
  // "backgroundUpdateCheck". Changing a key cuts the setting off from values already stored under
  // the old one.
  const char* key;
  // Without a type the name is in neither list of Preferences::keysByType and so is never cached.
  std::optional<PreferenceType> type;
};

constexpr auto boolean = PreferenceType::boolean;
constexpr auto string = PreferenceType::string;

// In the order of the enumeration.
constexpr std::array<NameEntry, preferenceNameCount> entries{{
    {"wasLaunchedBefore", "launched_before", std::nullopt},
    {"autoServiceRestartAfterExtensionToggle", "auto_restart_after_extension_toggle", boolean},
    {"autoComposerGlobalUpdateAfterSwitch", "auto_composer_global_update_after_switch", boolean},
    {"allowProtocolForIntegrations", "allow_protocol_for_integrations", boolean},
    {"globalHotkey", "global_hotkey", string},
    {"automaticBackgroundUpdateCheck", "backgroundUpdateCheck", boolean},
    {"showPhpDoctorSuggestions", "show_php_doctor_suggestions", boolean},
    {"shouldDisplayDynamicIcon", "use_dynamic_icon", boolean},
    {"iconTypeToDisplay", "icon_type_to_display", string},
    {"fullPhpVersionDynamicIcon", "full_php_in_menu_bar", boolean},
    {"warnAboutNonStandardTLD", "warn_about_non_standard_tld", boolean},
    {"notifyAboutVersionChange", "notify_about_version_change", boolean},
    {"notifyAboutPhpFpmRestart", "notify_about_php_fpm_restart", boolean},
    {"notifyAboutServices", "notify_about_services_restart", boolean},
    {"notifyAboutPresets", "notify_about_presets", boolean},
    {"notifyAboutSecureToggle", "notify_about_secure_toggle", boolean},
    {"notifyAboutGlobalComposerStatus", "notify_about_composer_status", boolean},
    {"displayGlobalVersionSwitcher", "display_global_version_switcher", boolean},
    {"displayServicesManager", "display_services_manager", boolean},
    {"displayValetIntegration", "display_valet_integration", boolean},
    {"displayPhpConfigFinder", "display_php_config_finder", boolean},
    {"displayComposerToolkit", "display_composer_toolkit", boolean},
    {"displayLimitsWidget", "display_limits_widget", boolean},
    {"displayExtensions", "display_extensions", boolean},
    {"displayPresets", "display_presets", boolean},
    {"displayMisc", "display_misc", boolean},
}};

// globalHotkey has the value 4 and so gets the fifth row. A new enumerator needs a row at the same
// position and a higher preferenceNameCount: surplus rows do not compile, but a missing one leaves
// a last entry with null pointers. at() throws for a value beyond the table.
const NameEntry& entry(PreferenceName name) {
  return entries.at(static_cast<size_t>(name));
}

}  // namespace

const std::array<PreferenceName, preferenceNameCount>& allPreferenceNames() {
  static const auto names = [] {
    std::array<PreferenceName, preferenceNameCount> result{};
    // The enumerators carry no explicit values, so they run from 0 to 25 without gaps; the cast
    // relies on that.
    for (int i = 0; i < preferenceNameCount; ++i) {
      result.at(static_cast<size_t>(i)) = static_cast<PreferenceName>(i);
    }
    return result;
  }();
  return names;
}

QString preferenceKey(PreferenceName name) {
  return QString::fromLatin1(entry(name).key);
}

std::optional<PreferenceType> preferenceType(PreferenceName name) {
  return entry(name).type;
}

QString preferenceCaseName(PreferenceName name) {
  return QString::fromLatin1(entry(name).caseName);
}
