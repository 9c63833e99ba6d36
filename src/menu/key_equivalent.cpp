/*
 * Tests the modifier mask bit by bit and appends the key last, once as display glyphs and once as
 * text that Qt parses.
 */
#include "menu/key_equivalent.h"

QString KeyEquivalent::glyphs() const {
  if (isEmpty()) {
    return {};
  }
  QString text;
  if (modifiers & option) {
    text += QChar(0x2325);
  }
  if (modifiers & shift) {
    text += QChar(0x21E7);
  }
  if (modifiers & command) {
    text += QChar(0x2318);
  }
  return text + key.toUpper();
}

QKeySequence KeyEquivalent::keySequence() const {
  if (isEmpty()) {
    return {};
  }
  QString text;
  if (modifiers & command) {
    text += QStringLiteral("Ctrl+");
  }
  if (modifiers & option) {
    text += QStringLiteral("Alt+");
  }
  if (modifiers & shift) {
    text += QStringLiteral("Shift+");
  }
  // PortableText keeps the names independent of the interface language: command and shift with "s"
  // give "Ctrl+Shift+S".
  return QKeySequence(text + key.toUpper(), QKeySequence::PortableText);
}
