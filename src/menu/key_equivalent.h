#pragma once

#include <QKeySequence>
#include <QString>

#include <cstdint>

// A menu entry's keyboard shortcut as the menu layout names it: one key and a modifier mask in
// the desktop-neutral values of the layout (Command, Shift, Option), Command alone unless a
// section says otherwise. An empty key means none.
struct KeyEquivalent {
  enum Modifier : std::uint32_t {
    shift = 0x20000,
    option = 0x80000,
    command = 0x100000,
  };

  QString key;
  std::uint32_t modifiers = command;

  static KeyEquivalent none() { return {QString(), 0}; }
  static KeyEquivalent withCommand(const QString& key) { return {key, Modifier::command}; }

  bool isEmpty() const { return key.isEmpty(); }
  // "⌘⇧S"-style: the held modifiers' glyphs (Option ⌥, Shift ⇧, Command ⌘), then the key in
  // upper case; empty for none.
  QString glyphs() const;
  // The same shortcut for Qt: Command is Qt's Ctrl (which Qt shows as Command on macOS), Option
  // is Alt.
  QKeySequence keySequence() const;

  bool operator==(const KeyEquivalent&) const = default;
};
