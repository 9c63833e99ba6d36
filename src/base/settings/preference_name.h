#pragma once

#include <QString>

#include <array>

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

// The name as written in the code, e.g. "globalHotkey" (for programming-error messages).
QString preferenceCaseName(PreferenceName name);
