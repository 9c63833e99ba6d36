/*
 * Translates between the two Carbon numbers a combo stores and the Key and Qt modifiers callers
 * use. Nothing is cached, so the description follows directly from the numbers at the time of the
 * call.
 */
#include "app/hotkey/key_combo.h"

#include "app/hotkey/carbon_modifiers.h"

std::optional<Key> KeyCombo::key() const {
  return Keys::fromCarbonKeyCode(carbonKeyCode);
}

void KeyCombo::setKey(std::optional<Key> key) {
  carbonKeyCode = key ? Keys::carbonKeyCode(*key) : 0;
}

Qt::KeyboardModifiers KeyCombo::modifiers() const {
  return CarbonModifiers::fromCarbonFlags(carbonModifiers);
}

void KeyCombo::setModifiers(Qt::KeyboardModifiers modifiers) {
  carbonModifiers = CarbonModifiers::carbonFlags(modifiers);
}

QString KeyCombo::description() const {
  QString text = CarbonModifiers::description(modifiers());
  if (const auto known = key()) {
    text += Keys::description(*known);
  }
  return text;
}
