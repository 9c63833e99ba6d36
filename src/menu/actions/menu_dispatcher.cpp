/*
 * Looks up the handler for a chosen entry in a map and runs it synchronously on the caller's
 * thread, so blocking work must be moved to a job by the handler.
 */
#include "menu/actions/menu_dispatcher.h"

#include "base/log.h"

#include <utility>

void MenuDispatcher::route(MenuAction action, Handler handler) {
  // Routing an action again replaces its earlier handler.
  handlers[action] = std::move(handler);
}

void MenuDispatcher::perform(const MenuItem& item) const {
  if (item.action) {
    perform(*item.action, item.payload);
  }
}

void MenuDispatcher::perform(MenuAction action, const MenuPayload& payload) const {
  const auto handler = handlers.find(action);
  if (handler == handlers.end()) {
    Log::warning(QStringLiteral("The menu action ") + menuActionName(action) +
                 QStringLiteral(" has no handler."));
    return;
  }
  handler->second(payload);
}
