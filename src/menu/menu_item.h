#pragma once

#include "menu/actions/menu_action.h"
#include "menu/actions/menu_payload.h"
#include "menu/key_equivalent.h"
#include "menu/views/embedded_view.h"

#include <QString>

#include <optional>
#include <vector>

struct MenuItem;
using MenuItems = std::vector<MenuItem>;

// One node of the status menu as data: what the renderer turns into one QAction (or separator,
// or embedded view), and what the dispatcher performs when it is chosen. An entry without an
// action is shown disabled.
struct MenuItem {
  enum class Kind { entry, separator, view };

  Kind kind = Kind::entry;
  QString title;
  // True when `title` is an HTML fragment (a preset's description) to be shown formatted.
  bool titleIsHtml = false;
  std::optional<MenuAction> action;
  MenuPayload payload;
  KeyEquivalent keyEquivalent = KeyEquivalent::none();
  bool checked = false;
  QString toolTip;
  // The entries of the submenu this entry opens; empty for none.
  MenuItems submenu;
  std::optional<EmbeddedView> view;

  bool enabled() const { return action.has_value(); }

  static MenuItem separator();
  // A plain entry; with an action it is enabled.
  static MenuItem entry(const QString& title, std::optional<MenuAction> action = std::nullopt,
                        KeyEquivalent keyEquivalent = KeyEquivalent::none());
  // A section heading: a header view showing `text`, 24 points high.
  static MenuItem header(const QString& text, int minimumWidth = 0);
  static MenuItem embedded(const EmbeddedView& view);
  // An entry without action or key equivalent that opens a submenu of `items`.
  static MenuItem submenuItem(const QString& title, MenuItems items);
  // The entry of one preset: its HTML description as title, the preset toggle as action and a
  // copy of the preset as payload.
  static MenuItem forPreset(const Preset& preset);

  bool operator==(const MenuItem&) const = default;
};
