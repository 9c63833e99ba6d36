#pragma once

#include "app/startup/startup_services.h"
#include "menu/main_menu_seams.h"

// How the application puts its parts together at start: the desktop's side of the engine's
// interfaces, and the steps of the status menu and the start-up that belong to the application
// core and the windows.
namespace ApplicationSetup {

// The alert presenter, notifications, file and address openers, the progress window, the global
// hotkey backend and the windows; and Qt's painting threads end soon after a window is drawn.
// After the application object exists.
void installPlatformServices();

// The menu's seams: the application's hotkey, doctor, windows, about panel and update check, and
// the status item as the notifications' stand-in where the desktop shows none.
MainMenuSeams menuSeams();

// The start-up's steps that belong to the application's state, the doctor, the hotkey, the
// counters, the update check and the windows; the 60-second refresh is the menu's.
StartupServices startupServices();

// Tells once that no tray is there yet; the item shows as soon as one appears.
void reportMissingTray();

}  // namespace ApplicationSetup
