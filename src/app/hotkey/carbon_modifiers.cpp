/*
 * Converts between Qt's modifier flags and the Carbon mask, and writes modifiers as glyphs. All
 * three functions walk the same table, so an entry added there takes part in each of them, and its
 * position sets its place in the text.
 */
#include "app/hotkey/carbon_modifiers.h"

#include "base/platform_dialect.h"

#include <array>

namespace CarbonModifiers {
namespace {

struct ModifierEntry {
  Qt::KeyboardModifier qt;
  std::uint32_t carbon;
  const char16_t* glyph;
};

// In the order descriptions show them.
constexpr std::array<ModifierEntry, 4> modifierTable{{
    {PlatformDialect::controlModifier, controlKey, u"\u2303"},
    {Qt::AltModifier, optionKey, u"\u2325"},
    {Qt::ShiftModifier, shiftKey, u"\u21E7"},
    {PlatformDialect::commandModifier, cmdKey, u"\u2318"},
}};

}  // namespace

std::uint32_t carbonFlags(Qt::KeyboardModifiers modifiers) {
  std::uint32_t mask = 0;
  for (const auto& each : modifierTable) {
    if (modifiers.testFlag(each.qt)) {
      // Control with shift gives 0x1000 | 0x200 = 0x1200; no modifiers give 0.
      mask |= each.carbon;
    }
  }
  return mask;
}

Qt::KeyboardModifiers fromCarbonFlags(std::uint32_t carbonFlags) {
  Qt::KeyboardModifiers modifiers;
  for (const auto& each : modifierTable) {
    // A mask of 0x1200 matches the control and shift entries only.
    if ((carbonFlags & each.carbon) != 0) {
      modifiers |= each.qt;
    }
  }
  return modifiers;
}

QString description(Qt::KeyboardModifiers modifiers) {
  QString text;
  for (const auto& each : modifierTable) {
    if (modifiers.testFlag(each.qt)) {
      text += QString::fromUtf16(each.glyph);
    }
  }
  return text;
}

}  // namespace CarbonModifiers
