/*
 * Turns a menu tree into text that layout tests can compare, and supplies a localizer that makes
 * titles predictable. outline() starts the recursive append(), which picks a line format by node
 * kind and hands entries to entryText() and embedded views to viewText(). Payloads go through
 * payloadText(), which tests can also call by themselves.
 */
#pragma once

#include "menu/menu_item.h"
#include "menu/menu_localizer.h"
#include "php/php_extension.h"

#include <QString>
#include <QStringList>

#include <variant>

// A menu tree as compact text, one node a line, a submenu's entries indented under it:
//   ---                                    a separator
//   [header: text]  [limits: a / b / c]  [services: 4 per row]   embedded views
//   title  ⌘1  [x]  -> action  {payload}  tip: text   an entry (no "->": disabled)
//   title >                                 an entry opening a submenu
namespace menu_outline {

// Tries the variant's alternatives one by one. A payload with no text of its own falls through to
// a null string, and entryText() then leaves the braces out.
inline QString payloadText(const MenuPayload& payload) {
  if (const auto* version = std::get_if<PhpVersionPayload>(&payload)) {
    return version->version;
  }
  if (const auto* mode = std::get_if<XdebugModePayload>(&payload)) {
    return mode->mode;
  }
  if (const auto* extension = std::get_if<ExtensionPayload>(&payload)) {
    // A missing extension is written as "null", so it stays visible in the outline instead of
    // looking like an entry without a payload.
    return extension->extension ? extension->extension->name() : QStringLiteral("null");
  }
  if (const auto* preset = std::get_if<PresetPayload>(&payload)) {
    return preset->preset.name;
  }
  if (std::holds_alternative<EditorPayload>(payload)) {
    return QStringLiteral("editor");
  }
  return {};
}

inline QString viewText(const EmbeddedView& view) {
  switch (view.kind) {
    case EmbeddedView::Kind::header:
      return QStringLiteral("[header: ") + view.text +
             (view.minimumWidth ? QStringLiteral(", min width %1").arg(view.minimumWidth)
                                : QString()) +
             QLatin1Char(']');
    case EmbeddedView::Kind::limits:
      // The three-string arg() fills %1 to %3 in one pass, so a percent sign inside a limit is not
      // expanded again; the second call then fills %4. Limits of 512MB, 64MB and 32MB begin
      // "[limits: 512MB / 64MB / 32MB, height ".
      return QStringLiteral("[limits: %1 / %2 / %3, height %4]")
          .arg(view.memoryLimit, view.postMaxSize, view.uploadMaxFilesize)
          .arg(view.height);
    case EmbeddedView::Kind::services:
      return QStringLiteral("[services: %1 per row]").arg(view.servicesPerRow);
  }
  return {};
}

inline QString entryText(const MenuItem& item) {
  QString line = item.title;
  // An entry that opens a submenu shows its title alone; a key, action, payload or tool tip set on
  // it does not reach the outline.
  if (!item.submenu.empty()) {
    return line + QStringLiteral(" >");
  }
  if (!item.keyEquivalent.isEmpty()) {
    line += QStringLiteral("  ") + item.keyEquivalent.glyphs();
  }
  if (item.checked) {
    line += QStringLiteral("  [x]");
  }
  if (item.action) {
    line += QStringLiteral("  -> ") + menuActionName(*item.action);
  }
  const QString payload = payloadText(item.payload);
  if (!payload.isEmpty()) {
    line += QStringLiteral("  {") + payload + QLatin1Char('}');
  }
  if (!item.toolTip.isEmpty()) {
    line += QStringLiteral("  tip: ") + item.toolTip;
  }
  return line;
}

inline void append(const MenuItems& items, int depth, QStringList& lines) {
  const QString indent(depth * 2, QLatin1Char(' '));
  for (const MenuItem& item : items) {
    switch (item.kind) {
      case MenuItem::Kind::separator:
        lines << indent + QStringLiteral("---");
        break;
      case MenuItem::Kind::view:
        lines << indent + (item.view ? viewText(*item.view) : QStringLiteral("[no view]"));
        break;
      case MenuItem::Kind::entry:
        lines << indent + entryText(item);
        // An entry without a submenu passes an empty list, which adds no lines and ends the
        // recursion.
        append(item.submenu, depth + 1, lines);
        break;
    }
  }
}

inline QString outline(const MenuItems& items) {
  QStringList lines;
  append(items, 0, lines);
  // The text ends in a newline even for an empty list, which gives a single newline.
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Writes the key, and its arguments in parentheses, in place of the text.
inline MenuLocalizer keyLocalizer() {
  // A key k with the arguments a and b becomes "k(a, b)".
  return [](const QString& key, const QStringList& arguments) {
    return arguments.isEmpty()
               ? key
               : key + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
  };
}

}  // namespace menu_outline
