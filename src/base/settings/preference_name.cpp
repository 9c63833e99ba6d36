/*
 * Maps each setting name to the key it is stored under and to its spelling in the code. One
 * constant table holds both texts, and a name's numeric value is its index there, so a lookup
 * needs no search. The table, the enumeration and preferenceNameCount must change together: a row
 * out of place would make one setting read and write another's key.
 */
#include "base/settings/preference_name.h"

namespace {

struct NameEntry {
  const char* caseName;
  // Need not match the case name: shouldDisplayDynamicIcon is kept as "use_dynamic_icon". Changing
  // a key leaves values already saved under the old one unread.
  const char* key;
};

// In the order of the enumeration.
constexpr std::array<NameEntry, preferenceNameCount> entries{{
    {"wasLaunchedBefore", "launched_before"},
    {"autoServiceRestartAfterExtensionToggle", "auto_restart_after_extension_toggle"},
    {"autoComposerGlobalUpdateAfterSwitch", "auto_composer_global_update_after_switch"},
    {"allowProtocolForIntegrations", "allow_protocol_for_integrations"},
    {"globalHotkey", "global_hotkey"},
    {"automaticBackgroundUpdateCheck", "backgroundUpdateCheck"},
    {"showPhpDoctorSuggestions", "show_php_doctor_suggestions"},
    {"shouldDisplayDynamicIcon", "use_dynamic_icon"},
    {"iconTypeToDisplay", "icon_type_to_display"},
    {"fullPhpVersionDynamicIcon", "full_php_in_menu_bar"},
    {"warnAboutNonStandardTLD", "warn_about_non_standard_tld"},
    {"notifyAboutVersionChange", "notify_about_version_change"},
    {"notifyAboutPhpFpmRestart", "notify_about_php_fpm_restart"},
    {"notifyAboutServices", "notify_about_services_restart"},
    {"notifyAboutPresets", "notify_about_presets"},
    {"notifyAboutSecureToggle", "notify_about_secure_toggle"},
    {"notifyAboutGlobalComposerStatus", "notify_about_composer_status"},
    {"displayGlobalVersionSwitcher", "display_global_version_switcher"},
    {"displayServicesManager", "display_services_manager"},
    {"displayValetIntegration", "display_valet_integration"},
    {"displayPhpConfigFinder", "display_php_config_finder"},
    {"displayComposerToolkit", "display_composer_toolkit"},
    {"displayLimitsWidget", "display_limits_widget"},
    {"displayExtensions", "display_extensions"},
    {"displayPresets", "display_presets"},
    {"displayMisc", "display_misc"},
}};

// globalHotkey has the value 4 and so picks the fifth row. A value outside the table makes at()
// throw std::out_of_range.
const NameEntry& entry(PreferenceName name) {
  return entries.at(static_cast<size_t>(name));
}

}  // namespace

const std::array<PreferenceName, preferenceNameCount>& allPreferenceNames() {
  static const auto names = [] {
    std::array<PreferenceName, preferenceNameCount> result{};
    // The cast is valid because no enumerator has an explicit value, so they run from 0 to 25
    // without gaps.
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

QString preferenceCaseName(PreferenceName name) {
  return QString::fromLatin1(entry(name).caseName);
}
