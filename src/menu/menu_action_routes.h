#pragma once

class MainMenu;
class MenuDispatcher;
class PhpEnv;
struct MainMenuSeams;

// Gives every status-menu action its handler: the menu's own operations, the service and
// folder chores (through ActiveMenuServiceActions), the windows (through the seams), and, for the
// switch, Xdebug, extension, preset, Composer and repair actions that are not built yet, a log
// line that names the action.
class MenuActionRoutes {
public:
  static void install(MenuDispatcher& routes, MainMenu& menu, PhpEnv& php,
                      const MainMenuSeams& seams);
};
