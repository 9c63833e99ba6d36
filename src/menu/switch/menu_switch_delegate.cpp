/*
 * Passes the end of a switch on to the menu's switch flow.
 */
#include "menu/switch/menu_switch_delegate.h"

#include "menu/main_menu.h"

MenuSwitchDelegate::MenuSwitchDelegate(MainMenu* menu) : menu(menu) {
}

void MenuSwitchDelegate::switchDidComplete(const QString& version) {
  if (menu) {
    menu->switchFlow().switchDidComplete(version);
  }
}
