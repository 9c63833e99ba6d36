#pragma once

#include "menu/menu_item.h"

#include <functional>

class QMenu;

// Turns a menu tree into QMenu content: one QAction per entry (with its shortcut, check mark,
// tool tip and enabled state), a separator per separator, a QWidgetAction per embedded view (only
// the services grid enabled) and a child QMenu per submenu. Choosing an entry, by a click or by the
// shortcut it shows while the menu is open, hands a copy of its node to `perform`.
class MenuRenderer {
public:
  using Perform = std::function<void(const MenuItem&)>;

  // Appends `items` to `menu`; what it creates is owned by `menu`.
  static void render(const MenuItems& items, QMenu& menu, const Perform& perform);
  // Removes what an earlier render made in `menu` (its entries, submenus and views), then renders
  // `items` into it.
  static void renderAnew(const MenuItems& items, QMenu& menu, const Perform& perform);

  // The text an entry shows: its title, or the plain text of an HTML title on one line.
  static QString displayedTitle(const MenuItem& item);
};
