/*
 * Answers questions about keys from one constant table that holds each key's Carbon code, name and
 * display text. Lookups by key index straight into the table, which works only while the rows
 * stand in the order of the enum; compile-time checks hold them to that. The lookup by code scans
 * the rows instead, because codes follow no such order. Nothing here changes after it is built, so
 * the functions need no particular call order.
 */
#include "app/hotkey/key.h"

#include <algorithm>

namespace {

// One row of the table. Its key must equal the row's position, and its code must differ from that
// of the other rows, or the lookup by code would stop at the earlier one. Descriptions may repeat:
// zero and keypad0 both show "0", so a text does not identify a key.
struct KeyEntry {
  Key key;
  std::uint32_t carbonKeyCode;
  const char* name;
  const char* description;  // UTF-8
};

// F1 to F20 show as the function-key glyph the menu font draws (private use U+F860 for one
// digit, U+F861 for two) followed by their name.
#define CORVANE_F1_TO_F9 "\uF860F"
#define CORVANE_F10_TO_F20 "\uF861F"

// clang-format off
constexpr std::array<KeyEntry, Keys::count> table{{
    {Key::a, 0x00, "a", "A"}, {Key::b, 0x0B, "b", "B"}, {Key::c, 0x08, "c", "C"},
    {Key::d, 0x02, "d", "D"}, {Key::e, 0x0E, "e", "E"}, {Key::f, 0x03, "f", "F"},
    {Key::g, 0x05, "g", "G"}, {Key::h, 0x04, "h", "H"}, {Key::i, 0x22, "i", "I"},
    {Key::j, 0x26, "j", "J"}, {Key::k, 0x28, "k", "K"}, {Key::l, 0x25, "l", "L"},
    {Key::m, 0x2E, "m", "M"}, {Key::n, 0x2D, "n", "N"}, {Key::o, 0x1F, "o", "O"},
    {Key::p, 0x23, "p", "P"}, {Key::q, 0x0C, "q", "Q"}, {Key::r, 0x0F, "r", "R"},
    {Key::s, 0x01, "s", "S"}, {Key::t, 0x11, "t", "T"}, {Key::u, 0x20, "u", "U"},
    {Key::v, 0x09, "v", "V"}, {Key::w, 0x0D, "w", "W"}, {Key::x, 0x07, "x", "X"},
    {Key::y, 0x10, "y", "Y"}, {Key::z, 0x06, "z", "Z"},
    {Key::zero, 0x1D, "zero", "0"}, {Key::one, 0x12, "one", "1"}, {Key::two, 0x13, "two", "2"},
    {Key::three, 0x14, "three", "3"}, {Key::four, 0x15, "four", "4"},
    {Key::five, 0x17, "five", "5"}, {Key::six, 0x16, "six", "6"},
    {Key::seven, 0x1A, "seven", "7"}, {Key::eight, 0x1C, "eight", "8"},
    {Key::nine, 0x19, "nine", "9"},
    {Key::period, 0x2F, "period", "."}, {Key::quote, 0x27, "quote", "\""},
    {Key::rightBracket, 0x1E, "rightBracket", "]"}, {Key::semicolon, 0x29, "semicolon", ";"},
    {Key::slash, 0x2C, "slash", "/"}, {Key::backslash, 0x2A, "backslash", "\\"},
    {Key::comma, 0x2B, "comma", ","}, {Key::equal, 0x18, "equal", "="},
    {Key::grave, 0x32, "grave", "`"}, {Key::leftBracket, 0x21, "leftBracket", "["},
    {Key::minus, 0x1B, "minus", "-"},
    {Key::space, 0x31, "space", "\u2423"}, {Key::tab, 0x30, "tab", "\u21E5"},
    {Key::return_, 0x24, "return", "\u21A9\uFE0E"},
    {Key::command, 0x37, "command", "\u2318"}, {Key::rightCommand, 0x36, "rightCommand", "\u2318"},
    {Key::option, 0x3A, "option", "\u2325"}, {Key::rightOption, 0x3D, "rightOption", "\u2325"},
    {Key::control, 0x3B, "control", "\u2303"},
    {Key::rightControl, 0x3E, "rightControl", "\u2303"},
    {Key::shift, 0x38, "shift", "\u21E7"}, {Key::rightShift, 0x3C, "rightShift", "\u21E7"},
    {Key::function, 0x3F, "function", "fn"}, {Key::capsLock, 0x39, "capsLock", "\u21EA"},
    {Key::pageUp, 0x74, "pageUp", "\u21DE"}, {Key::pageDown, 0x79, "pageDown", "\u21DF"},
    {Key::home, 0x73, "home", "\u2196"}, {Key::end, 0x77, "end", "\u2198"},
    {Key::upArrow, 0x7E, "upArrow", "\u2191"}, {Key::rightArrow, 0x7C, "rightArrow", "\u2192"},
    {Key::downArrow, 0x7D, "downArrow", "\u2193"}, {Key::leftArrow, 0x7B, "leftArrow", "\u2190"},
    {Key::f1, 0x7A, "f1", CORVANE_F1_TO_F9 "1"}, {Key::f2, 0x78, "f2", CORVANE_F1_TO_F9 "2"},
    {Key::f3, 0x63, "f3", CORVANE_F1_TO_F9 "3"}, {Key::f4, 0x76, "f4", CORVANE_F1_TO_F9 "4"},
    {Key::f5, 0x60, "f5", CORVANE_F1_TO_F9 "5"}, {Key::f6, 0x61, "f6", CORVANE_F1_TO_F9 "6"},
    {Key::f7, 0x62, "f7", CORVANE_F1_TO_F9 "7"}, {Key::f8, 0x64, "f8", CORVANE_F1_TO_F9 "8"},
    {Key::f9, 0x65, "f9", CORVANE_F1_TO_F9 "9"},
    {Key::f10, 0x6D, "f10", CORVANE_F10_TO_F20 "10"}, {Key::f11, 0x67, "f11", CORVANE_F10_TO_F20 "11"},
    {Key::f12, 0x6F, "f12", CORVANE_F10_TO_F20 "12"}, {Key::f13, 0x69, "f13", CORVANE_F10_TO_F20 "13"},
    {Key::f14, 0x6B, "f14", CORVANE_F10_TO_F20 "14"}, {Key::f15, 0x71, "f15", CORVANE_F10_TO_F20 "15"},
    {Key::f16, 0x6A, "f16", CORVANE_F10_TO_F20 "16"}, {Key::f17, 0x40, "f17", CORVANE_F10_TO_F20 "17"},
    {Key::f18, 0x4F, "f18", CORVANE_F10_TO_F20 "18"}, {Key::f19, 0x50, "f19", CORVANE_F10_TO_F20 "19"},
    {Key::f20, 0x5A, "f20", CORVANE_F10_TO_F20 "20"},
    {Key::keypad0, 0x52, "keypad0", "0"}, {Key::keypad1, 0x53, "keypad1", "1"},
    {Key::keypad2, 0x54, "keypad2", "2"}, {Key::keypad3, 0x55, "keypad3", "3"},
    {Key::keypad4, 0x56, "keypad4", "4"}, {Key::keypad5, 0x57, "keypad5", "5"},
    {Key::keypad6, 0x58, "keypad6", "6"}, {Key::keypad7, 0x59, "keypad7", "7"},
    {Key::keypad8, 0x5B, "keypad8", "8"}, {Key::keypad9, 0x5C, "keypad9", "9"},
    {Key::keypadClear, 0x47, "keypadClear", "\u2327"},
    {Key::keypadDecimal, 0x41, "keypadDecimal", "."},
    {Key::keypadDivide, 0x4B, "keypadDivide", "/"},
    {Key::keypadEnter, 0x4C, "keypadEnter", "\u21A9\uFE0E"},
    {Key::keypadEquals, 0x51, "keypadEquals", "="},
    {Key::keypadMinus, 0x4E, "keypadMinus", "-"},
    {Key::keypadMultiply, 0x43, "keypadMultiply", "\U0001D5D1"},
    {Key::keypadPlus, 0x45, "keypadPlus", "+"},
    {Key::escape, 0x35, "escape", "\u238B"}, {Key::delete_, 0x33, "delete", "\u232B"},
    {Key::forwardDelete, 0x75, "forwardDelete", "\u2326"},
    {Key::help, 0x72, "help", "?\u20DD"},
    {Key::volumeUp, 0x48, "volumeUp", "\U0001F50A"},
    {Key::volumeDown, 0x49, "volumeDown", "\U0001F509"},
    {Key::mute, 0x4A, "mute", "\U0001F507"},
}};
// clang-format on

#undef CORVANE_F1_TO_F9
#undef CORVANE_F10_TO_F20

// The table lists the keys in declaration order, so a key's entry is found by its index.
constexpr bool tableFollowsDeclarationOrder() {
  for (std::size_t index = 0; index < table.size(); ++index) {
    if (static_cast<std::size_t>(table[index].key) != index) {
      return false;
    }
  }
  return true;
}
// Stops the build when a row is misplaced or left out. If count is raised without a new row, the
// last entry is zero-filled and its key reads as a, index 0, which does not match its position.
static_assert(tableFollowsDeclarationOrder());
// Ties count to the enum: mute has index 112, and 112 + 1 is 113. It relies on mute being the last
// key, so a key declared after it must take its place here.
static_assert(static_cast<std::size_t>(Key::mute) + 1 == Keys::count);

// The index is not checked, so key must be one of the declared values. For example, Key::c has
// index 2, and that row holds code 0x08.
const KeyEntry& entry(Key key) {
  return table[static_cast<std::size_t>(key)];
}

}  // namespace

namespace Keys {

const std::array<Key, count>& all() {
  // Built on the first call and kept until the process ends, so the returned reference stays valid
  // for callers.
  static const std::array<Key, count> keys = [] {
    std::array<Key, count> result{};
    std::transform(table.begin(), table.end(), result.begin(),
                   [](const KeyEntry& each) { return each.key; });
    return result;
  }();
  return keys;
}

std::uint32_t carbonKeyCode(Key key) {
  return entry(key).carbonKeyCode;
}

// For example, 0x23 gives p, while 0x34 is in no row and gives nothing. Absence needs the empty
// optional because 0 is a real code, that of a.
std::optional<Key> fromCarbonKeyCode(std::uint32_t code) {
  const auto found = std::find_if(table.begin(), table.end(), [code](const KeyEntry& each) {
    return each.carbonKeyCode == code;
  });
  if (found == table.end()) {
    return std::nullopt;
  }
  return found->key;
}

// Decoded as UTF-8 because many texts are glyphs of several bytes: the command sign takes three,
// which must become one character.
QString description(Key key) {
  return QString::fromUtf8(entry(key).description);
}

// Points to a string literal, so the caller must not free it and may keep it.
const char* name(Key key) {
  return entry(key).name;
}

}  // namespace Keys
