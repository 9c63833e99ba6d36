#pragma once

#include "menu/actions/menu_action.h"
#include "menu/actions/menu_payload.h"
#include "menu/menu_item.h"

#include <functional>
#include <map>

// Runs a chosen entry's action with the entry's typed payload: one handler per action, the
// payload being all a handler learns of the entry (never its title).
class MenuDispatcher {
public:
  using Handler = std::function<void(const MenuPayload&)>;

  void route(MenuAction action, Handler handler);
  bool routes(MenuAction action) const { return handlers.count(action) != 0; }

  // Runs the handler of the entry's action; an entry without action does nothing, and an action
  // without a handler is logged.
  void perform(const MenuItem& item) const;
  void perform(MenuAction action, const MenuPayload& payload) const;

private:
  std::map<MenuAction, Handler> handlers;
};
