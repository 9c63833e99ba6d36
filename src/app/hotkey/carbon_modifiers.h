#pragma once

#include <QString>
#include <Qt>

#include <cstdint>

// The Carbon modifier mask that shortcuts are stored and registered with, and its conversion from
// and to the modifiers Qt reports for a key press.
namespace CarbonModifiers {

inline constexpr std::uint32_t cmdKey = 0x100;
inline constexpr std::uint32_t shiftKey = 0x200;
inline constexpr std::uint32_t optionKey = 0x800;
inline constexpr std::uint32_t controlKey = 0x1000;

// The mask of control, option (Alt), shift and command (Super on Linux); every other modifier,
// the keypad's among them, is dropped.
std::uint32_t carbonFlags(Qt::KeyboardModifiers modifiers);

// The four modifiers of the four Carbon bits; other bits are ignored.
Qt::KeyboardModifiers fromCarbonFlags(std::uint32_t carbonFlags);

// The glyphs of the modifiers present, always in the order control, option, shift, command
// (command with shift reads "⇧⌘").
QString description(Qt::KeyboardModifiers modifiers);

}  // namespace CarbonModifiers
