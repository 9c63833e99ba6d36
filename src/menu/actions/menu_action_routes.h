#pragma once

class MainMenu;
class MenuDispatcher;
class PhpEnv;
struct MainMenuSeams;

// Gives every status-menu action its handler: the menu's own operations (the switch, the repairs,
// Composer's update), the service and folder chores (through ActiveMenuServiceActions), the
// windows (through the seams), and the configuration entries (MenuConfigurationRoutes).
class MenuActionRoutes {
public:
  static void install(MenuDispatcher& routes, MainMenu& menu, PhpEnv& php,
                      const MainMenuSeams& seams);
};
