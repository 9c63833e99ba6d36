/*
 * Builds menu nodes from a default MenuItem, setting only the fields that differ, so the rest keep
 * their in-class defaults.
 */
#include "menu/menu_item.h"

#include "php/preset_texts.h"

#include <utility>

namespace {

constexpr int headerHeight = 24;

}  // namespace

MenuItem MenuItem::separator() {
  MenuItem item;
  item.kind = Kind::separator;
  return item;
}

MenuItem MenuItem::entry(const QString& title, std::optional<MenuAction> action,
                         KeyEquivalent keyEquivalent) {
  MenuItem item;
  item.title = title;
  item.action = action;
  item.keyEquivalent = std::move(keyEquivalent);
  return item;
}

MenuItem MenuItem::header(const QString& text, int minimumWidth) {
  EmbeddedView view;
  view.kind = EmbeddedView::Kind::header;
  view.text = text;
  view.minimumWidth = minimumWidth;
  view.height = headerHeight;
  return embedded(view);
}

MenuItem MenuItem::embedded(const EmbeddedView& view) {
  MenuItem item;
  item.kind = Kind::view;
  item.view = view;
  return item;
}

// Without an action enabled() is false, but the renderer looks at the submenu first, so the entry
// still opens. With empty `items` it becomes a plain disabled entry.
MenuItem MenuItem::submenuItem(const QString& title, MenuItems items) {
  MenuItem item;
  item.title = title;
  item.submenu = std::move(items);
  return item;
}

MenuItem MenuItem::forPreset(const Preset& preset) {
  MenuItem item = entry(attributedMenuTitle(preset), MenuAction::togglePreset);
  // Without this flag the renderer would show the markup literally.
  item.titleIsHtml = true;
  item.payload = PresetPayload{preset};
  return item;
}
