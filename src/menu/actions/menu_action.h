#pragma once

#include <QString>

// What choosing a status-menu entry does. The dispatcher routes each one to its handler; the
// entry's typed payload says what the action works on.
enum class MenuAction {
  switchToPhpVersion,
  showIncompatiblePhpVersionsAlert,
  openValetConfigFolder,
  openDomainList,
  openActiveConfigFolder,
  openCorvaneConfigurationFile,
  openPhpInfo,
  openGlobalComposerFolder,
  updateGlobalComposerDependencies,
  toggleExtension,
  toggleXdebugMode,
  disableAllXdebugModes,
  openWarnings,
  togglePreset,
  rollbackPreset,
  showPresetHelp,
  showWelcomeTour,
  fixMyValet,
  fixHomebrewPermissions,
  restartDnsMasq,
  restartPhpFpm,
  restartNginx,
  restartValetServices,
  stopValetServices,
  reloadCorvaneMenuInForeground,
  openPrefs,
  checkForUpdates,
  openAbout,
  terminateApp,
};

// The action's name as the code spells it, e.g. "switchToPhpVersion" (log lines, outlines).
QString menuActionName(MenuAction action);
