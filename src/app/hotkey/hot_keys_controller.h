#pragma once

#include "app/ui_interfaces/global_hotkey_service.h"

#include <cstdint>
#include <optional>

class HotKey;

// One key event of a registered shortcut, as the desktop reports it.
struct HotKeyEvent {
  static constexpr std::uint32_t pressedKind = 5;
  static constexpr std::uint32_t releasedKind = 6;

  HotKeyId hotKeyId;
  std::uint32_t kind = pressedKind;
};

// The process-wide registry of hot keys: it registers them with the desktop's global-shortcut
// service (ActiveGlobalHotkeyService) and dispatches that service's events to their handlers.
// Main thread only; ids start at 1 and are never given out twice in a process.
class HotKeysController {
public:
  // Event answers, as the Carbon Event Manager knows them.
  static constexpr std::int32_t noErr = 0;
  static constexpr std::int32_t eventNotHandledErr = -9874;
  // "CRVN", packed as a Carbon OSType: the first character in the highest byte.
  static constexpr std::uint32_t signature = (std::uint32_t{'C'} << 24) |
                                             (std::uint32_t{'R'} << 16) |
                                             (std::uint32_t{'V'} << 8) | std::uint32_t{'N'};

  // Does nothing for a hot key already in the registry. Otherwise it enters it under the next id
  // whether or not the desktop accepts it; a refusal is silent.
  static void registerHotKey(HotKey& hotKey);
  // Releases the hot key's registration, when it has one, and forgets it.
  static void unregisterHotKey(HotKey& hotKey);

  // Runs the handler the event selects and answers noErr, or answers eventNotHandledErr for no
  // event, another application's signature, an id that is not (or no longer) registered, a
  // paused hot key, an unknown kind or an absent handler.
  static std::int32_t handleEvent(const std::optional<HotKeyEvent>& event);

  // The id the hot key is registered under, or nothing while it is not in the registry.
  static std::optional<std::uint32_t> registeredId(const HotKey& hotKey);
  // Whether the desktop accepted the hot key's current registration: false while it is not in
  // the registry and when the desktop refused it, so a hot key that can never fire is known.
  static bool isAccepted(const HotKey& hotKey);
  // The last id given out.
  static std::uint32_t hotKeysCount();

private:
  static void installEventHandler();
};
