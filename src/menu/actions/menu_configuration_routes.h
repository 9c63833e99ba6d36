#pragma once

class MainMenu;
class MenuDispatcher;
class PhpEnv;
struct MainMenuSeams;

// The handlers of the entries that change the linked version's configuration: the Xdebug modes,
// the extensions, the presets, the revert of the last preset and the presets' help.
class MenuConfigurationRoutes {
public:
  static void install(MenuDispatcher& routes, MainMenu& menu, PhpEnv& php,
                      const MainMenuSeams& seams);
};
