#pragma once

#include "app/hotkey/key.h"

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

// A key and its modifiers as a shortcut stores and registers them: a Carbon virtual key code and
// a Carbon modifier mask.
struct KeyCombo {
  std::uint32_t carbonKeyCode = 0;
  std::uint32_t carbonModifiers = 0;

  // The key of the code, or nothing when no key has it.
  std::optional<Key> key() const;
  // Writes the key's code, or 0 for no key.
  void setKey(std::optional<Key> key);

  Qt::KeyboardModifiers modifiers() const;
  void setModifiers(Qt::KeyboardModifiers modifiers);

  // The modifier glyphs followed by the key's text ("⇧⌘A"); the glyphs alone for a code that no
  // key has.
  QString description() const;

  friend bool operator==(const KeyCombo&, const KeyCombo&) = default;
};
