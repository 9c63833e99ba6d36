/*
 * Pins the tables that translate between keys, modifiers, Carbon numbers and display text. Keys
 * maps a key to its code and back, CarbonModifiers does the same for Qt modifiers and a bit mask,
 * and KeyCombo joins one code and one mask and describes them through both. Numbers that stand for
 * no key or modifier are accepted and give nothing.
 */
#include "app/hotkey/key.h"
#include "app/hotkey/carbon_modifiers.h"
#include "app/hotkey/key_combo.h"
#include "base/platform_dialect.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Super on Linux, command on macOS; Ctrl on Linux, control (Meta to Qt) on macOS.
constexpr Qt::KeyboardModifier command = PlatformDialect::commandModifier;
constexpr Qt::KeyboardModifier control = PlatformDialect::controlModifier;

TEST(KeyTest, EveryKeyHasItsOwnCodeAndTheCodeLeadsBackToIt) {
  std::set<std::uint32_t> codes;
  for (const Key key : Keys::all()) {
    SCOPED_TRACE(Keys::name(key));
    // insert() reports false in its second value when the code is already in the set.
    EXPECT_TRUE(codes.insert(Keys::carbonKeyCode(key)).second) << "code used twice";
    EXPECT_EQ(Keys::fromCarbonKeyCode(Keys::carbonKeyCode(key)), key);
  }
  // As no code occurs twice, this is also the number of keys and must be changed when a key is
  // added or removed.
  EXPECT_EQ(codes.size(), 113U);
  // Scans codes 0 to 511 for gaps. A code not collected above must lead to no key, so
  // fromCarbonKeyCode() cannot fall back on a default.
  for (std::uint32_t code = 0; code <= 0x1FF; ++code) {
    if (!codes.contains(code)) {
      EXPECT_EQ(Keys::fromCarbonKeyCode(code), std::nullopt) << "code " << code;
    }
  }
  EXPECT_EQ(Keys::fromCarbonKeyCode(0xFFFFFFFF), std::nullopt);
}

// Code 0 belongs to the letter A, so zero cannot serve as a mark for "no key".
TEST(KeyTest, CodesAreThoseOfTheMacKeyboard) {
  const struct {
    Key key;
    std::uint32_t code;
  } cases[] = {
      {Key::a, 0x00},
      {Key::p, 0x23},
      {Key::return_, 0x24},
      {Key::delete_, 0x33},
      {Key::forwardDelete, 0x75},
      {Key::function, 0x3F},
      {Key::grave, 0x32},
      {Key::keypad0, 0x52},
      {Key::f1, 0x7A},
      {Key::help, 0x72},
      {Key::volumeUp, 0x48},
      {Key::escape, 0x35},
      {Key::zero, 0x1D},
      {Key::mute, 0x4A},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(Keys::carbonKeyCode(each.key), each.code) << Keys::name(each.key);
  }
}

// Different keys may share a text: 7 on both key blocks, return and keypad enter. A description
// therefore cannot be turned back into a key. F9 and F10 also carry different leading characters,
// one for a single digit and one for two.
TEST(KeyTest, DescriptionsShowLettersDigitsAndGlyphs) {
  const struct {
    Key key;
    const char* text;
  } cases[] = {
      {Key::a, "A"},
      {Key::z, "Z"},
      {Key::seven, "7"},
      {Key::keypad7, "7"},
      {Key::quote, "\""},
      {Key::backslash, "\\"},
      {Key::keypadMultiply, "\U0001D5D1"},
      {Key::keypadMinus, "-"},
      {Key::space, "\u2423"},
      {Key::return_, "\u21A9\uFE0E"},
      {Key::keypadEnter, "\u21A9\uFE0E"},
      {Key::rightCommand, "\u2318"},
      {Key::function, "fn"},
      {Key::pageDown, "\u21DF"},
      {Key::end, "\u2198"},
      {Key::leftArrow, "\u2190"},
      {Key::f9, "\uF860F9"},
      {Key::f10, "\uF861F10"},
      {Key::f20, "\uF861F20"},
      {Key::help, "?\u20DD"},
      {Key::delete_, "\u232B"},
      {Key::forwardDelete, "\u2326"},
      {Key::volumeDown, "\U0001F509"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(Keys::description(each.key), QString::fromUtf8(each.text)) << Keys::name(each.key);
  }
}

// The mask is the sum of the single bits: 0x1000 + 0x800 + 0x200 + 0x100 = 0x1B00. Keypad and
// group switch have no bit, so they are lost on the way and are taken out of the expected value
// before comparing the way back.
TEST(CarbonModifiersTest, EachModifierHasItsBitAndOthersAreDropped) {
  const struct {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    std::uint32_t mask;
  } cases[] = {
      {"control", control, 0x1000},
      {"option", Qt::AltModifier, 0x800},
      {"shift", Qt::ShiftModifier, 0x200},
      {"command", command, 0x100},
      {"all four", control | Qt::AltModifier | Qt::ShiftModifier | command, 0x1B00},
      {"keypad and group switch", Qt::KeypadModifier | Qt::GroupSwitchModifier, 0},
      {"control on the keypad", control | Qt::KeypadModifier, 0x1000},
      {"none", Qt::NoModifier, 0},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(CarbonModifiers::carbonFlags(each.modifiers), each.mask);
    EXPECT_EQ(CarbonModifiers::fromCarbonFlags(each.mask),
              each.modifiers & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier));
  }
  // Bits beyond the four (Carbon's alphaLock 0x400, right-hand variants) give nothing.
  EXPECT_EQ(CarbonModifiers::fromCarbonFlags(0x400 | 0x2000 | 0x1), Qt::NoModifier);
}

// The order of the glyphs is fixed and does not follow the order in which the modifiers are
// combined; command comes last here.
TEST(CarbonModifiersTest, GlyphsFollowControlOptionShiftCommand) {
  EXPECT_EQ(CarbonModifiers::description(command | Qt::ShiftModifier),
            QString::fromUtf8("\u21E7\u2318"));
  EXPECT_EQ(CarbonModifiers::description(command | Qt::ShiftModifier | Qt::AltModifier | control),
            QString::fromUtf8("\u2303\u2325\u21E7\u2318"));
  EXPECT_EQ(CarbonModifiers::description(Qt::KeypadModifier), QString());
}

TEST(KeyComboTest, DescribesModifiersThenKey) {
  KeyCombo combo;
  combo.setKey(Key::a);
  combo.setModifiers(command | Qt::ShiftModifier);
  // A has code 0x00, and shift (0x200) plus command (0x100) make 0x300.
  EXPECT_EQ(combo, (KeyCombo{0x00, 0x300}));
  EXPECT_EQ(combo.description(), QString::fromUtf8("\u21E7\u2318A"));

  // 0xFF is no key's code. The combination can still be held and described, showing its modifiers
  // and leaving the key out.
  const KeyCombo unknownKey{0xFF, 0x1000};
  EXPECT_EQ(unknownKey.key(), std::nullopt);
  EXPECT_EQ(unknownKey.description(), QString::fromUtf8("\u2303"));
  EXPECT_EQ((KeyCombo{0xFF, 0}).description(), QString());
}

// Clearing the key does not survive a round trip: the code becomes 0, and 0 reads back as the
// letter A. The modifiers 0x1800 are stored separately and stay as they were.
TEST(KeyComboTest, NoKeyWritesCodeZero) {
  KeyCombo combo{Keys::carbonKeyCode(Key::p), 0x1800};
  EXPECT_EQ(combo.key(), Key::p);
  combo.setKey(std::nullopt);
  EXPECT_EQ(combo.carbonKeyCode, 0U);
  EXPECT_EQ(combo.key(), Key::a);
  EXPECT_EQ(combo.modifiers(), control | Qt::AltModifier);
}

}  // namespace
