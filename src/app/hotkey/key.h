#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The keys of a Mac keyboard that a global shortcut may use, with the virtual key codes of the
// Carbon HIToolbox header (ANSI layout for letters, digits and punctuation). Shortcuts are stored
// and registered by these codes on every platform; a backend translates them to its own.
// clang-format off
enum class Key {
  a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
  zero, one, two, three, four, five, six, seven, eight, nine,
  period, quote, rightBracket, semicolon, slash, backslash, comma, equal, grave, leftBracket,
  minus, space, tab, return_, command, rightCommand, option, rightOption, control, rightControl,
  shift, rightShift, function, capsLock, pageUp, pageDown, home, end,
  upArrow, rightArrow, downArrow, leftArrow,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20,
  keypad0, keypad1, keypad2, keypad3, keypad4, keypad5, keypad6, keypad7, keypad8, keypad9,
  keypadClear, keypadDecimal, keypadDivide, keypadEnter, keypadEquals, keypadMinus,
  keypadMultiply, keypadPlus, escape, delete_, forwardDelete, help, volumeUp, volumeDown, mute
};
// clang-format on

namespace Keys {

inline constexpr std::size_t count = 113;

// Every key, in declaration order.
const std::array<Key, count>& all();

std::uint32_t carbonKeyCode(Key key);
// The exact inverse of carbonKeyCode: nothing for a code that no key has.
std::optional<Key> fromCarbonKeyCode(std::uint32_t code);

// The text a shortcut shows for the key ("P", "↩︎", "⌫").
QString description(Key key);

// The key's name as written in the code ("a", "return", "keypadEnter"), for messages.
const char* name(Key key);

}  // namespace Keys
