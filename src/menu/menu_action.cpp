/*
 * Gives each action listed here a fixed text spelled exactly like its enumerator. The placeholder
 * handlers made by notYetBuilt() put this text in their log line, so it is meant for the log and
 * is not localised. The function keeps no state, and a new enumerator needs its own case here to
 * be logged by name.
 */
#include "menu/menu_action.h"

QString menuActionName(MenuAction action) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point at
  // an action added without a text. A default label would silence that warning.
  switch (action) {
    case MenuAction::switchToPhpVersion: return QStringLiteral("switchToPhpVersion");
    case MenuAction::showIncompatiblePhpVersionsAlert:
      return QStringLiteral("showIncompatiblePhpVersionsAlert");
    case MenuAction::openValetConfigFolder: return QStringLiteral("openValetConfigFolder");
    case MenuAction::openDomainList: return QStringLiteral("openDomainList");
    case MenuAction::openActiveConfigFolder: return QStringLiteral("openActiveConfigFolder");
    case MenuAction::openCorvaneConfigurationFile:
      return QStringLiteral("openCorvaneConfigurationFile");
    case MenuAction::openPhpInfo: return QStringLiteral("openPhpInfo");
    case MenuAction::openGlobalComposerFolder: return QStringLiteral("openGlobalComposerFolder");
    case MenuAction::updateGlobalComposerDependencies:
      return QStringLiteral("updateGlobalComposerDependencies");
    case MenuAction::toggleExtension: return QStringLiteral("toggleExtension");
    case MenuAction::toggleXdebugMode: return QStringLiteral("toggleXdebugMode");
    case MenuAction::disableAllXdebugModes: return QStringLiteral("disableAllXdebugModes");
    case MenuAction::openWarnings: return QStringLiteral("openWarnings");
    case MenuAction::togglePreset: return QStringLiteral("togglePreset");
    case MenuAction::rollbackPreset: return QStringLiteral("rollbackPreset");
    case MenuAction::showPresetHelp: return QStringLiteral("showPresetHelp");
    case MenuAction::showWelcomeTour: return QStringLiteral("showWelcomeTour");
    case MenuAction::fixMyValet: return QStringLiteral("fixMyValet");
    case MenuAction::fixHomebrewPermissions: return QStringLiteral("fixHomebrewPermissions");
    case MenuAction::restartDnsMasq: return QStringLiteral("restartDnsMasq");
    case MenuAction::restartPhpFpm: return QStringLiteral("restartPhpFpm");
    case MenuAction::restartNginx: return QStringLiteral("restartNginx");
    case MenuAction::restartValetServices: return QStringLiteral("restartValetServices");
    case MenuAction::stopValetServices: return QStringLiteral("stopValetServices");
    case MenuAction::reloadCorvaneMenuInForeground:
      return QStringLiteral("reloadCorvaneMenuInForeground");
    case MenuAction::openPrefs: return QStringLiteral("openPrefs");
    case MenuAction::checkForUpdates: return QStringLiteral("checkForUpdates");
    case MenuAction::openAbout: return QStringLiteral("openAbout");
    case MenuAction::terminateApp: return QStringLiteral("terminateApp");
  }
  // Reached only when the value matches no case, such as an integer cast to MenuAction. It also
  // keeps the function from running off its end without a return value, which would be undefined
  // behaviour.
  return QStringLiteral("unknown");
}
