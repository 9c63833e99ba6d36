#pragma once

#include <QString>

#include <array>
#include <optional>

// The kind of value a named setting holds.
enum class PreferenceType { boolean, string };

// The named settings; each one's key in the user defaults is preferenceKey(name).
enum class PreferenceName {
  wasLaunchedBefore,
  autoServiceRestartAfterExtensionToggle,
  autoComposerGlobalUpdateAfterSwitch,
  allowProtocolForIntegrations,
  globalHotkey,
  automaticBackgroundUpdateCheck,
  showPhpDoctorSuggestions,
  shouldDisplayDynamicIcon,
  iconTypeToDisplay,
  fullPhpVersionDynamicIcon,
  warnAboutNonStandardTLD,
  notifyAboutVersionChange,
  notifyAboutPhpFpmRestart,
  notifyAboutServices,
  notifyAboutPresets,
  notifyAboutSecureToggle,
  notifyAboutGlobalComposerStatus,
  displayGlobalVersionSwitcher,
  displayServicesManager,
  displayValetIntegration,
  displayPhpConfigFinder,
  displayComposerToolkit,
  displayLimitsWidget,
  displayExtensions,
  displayPresets,
  displayMisc,
};

inline constexpr int preferenceNameCount = 26;

// Every name, in declaration order.
const std::array<PreferenceName, preferenceNameCount>& allPreferenceNames();

// The key the setting is stored under, e.g. "use_dynamic_icon".
QString preferenceKey(PreferenceName name);

// The kind of value the preferences cache for the setting; none for the launch mark, which the
// first launch reads and writes by itself.
std::optional<PreferenceType> preferenceType(PreferenceName name);

// The name as written in the code, e.g. "globalHotkey" (for programming-error messages).
QString preferenceCaseName(PreferenceName name);
