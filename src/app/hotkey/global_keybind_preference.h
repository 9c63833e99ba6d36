#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The user's global shortcut as the preferences store it: a compact JSON object under
// "global_hotkey". Only `carbonFlags` and `keyCode` make the shortcut; the rest describes it.
struct GlobalKeybindPreference {
  bool function = false;
  bool control = false;
  bool command = false;
  bool shift = false;
  bool option = false;
  bool capsLock = false;
  std::uint32_t carbonFlags = 0;
  std::optional<QString> characters;
  std::uint32_t keyCode = 0;

  // Nothing for no text, text that is not one JSON object, a required key missing, a value of
  // the wrong type, or a number that is not a whole number from 0 to 4294967295. Other keys are
  // ignored. Logs nothing.
  static std::optional<GlobalKeybindPreference> fromJson(const std::optional<QString>& text);
  // Compact UTF-8 JSON; "characters" is left out when absent.
  QString toJson() const;

  // "Fn", then the glyphs of control, option, command, shift and caps lock for those held, then
  // the characters in upper case ("⌃⌥P").
  QString description() const;

  friend bool operator==(const GlobalKeybindPreference&, const GlobalKeybindPreference&) = default;
};
