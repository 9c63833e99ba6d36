#pragma once

#include "base/jobs/active_instance.h"

#include <cstdint>
#include <functional>

// What a registration is known by: the application's four-character signature and its number.
struct HotKeyId {
  std::uint32_t signature = 0;
  std::uint32_t id = 0;

  friend bool operator==(const HotKeyId&, const HotKeyId&) = default;
};

// Registers system-wide key combinations with the desktop. Key codes are the macOS virtual key
// codes and modifiers the Carbon mask; a backend translates both to its own. Every call is made on
// the main thread, and events are delivered there too.
class GlobalHotkeyService {
public:
  // The registration's id as given; `pressed` is false for the release.
  using EventHandler = std::function<void(HotKeyId id, bool pressed)>;

  virtual ~GlobalHotkeyService() = default;

  // True when the desktop accepted the combination; false when it refused it (another client
  // holds it, or the desktop has no global hotkeys at all).
  virtual bool registerHotkey(std::uint32_t keyCode, std::uint32_t carbonModifiers,
                              HotKeyId id) = 0;
  // Releases what `id` registered; an id that holds nothing is ignored.
  virtual void unregisterHotkey(HotKeyId id) = 0;
  // Where key events go from now on (one handler for every id).
  virtual void setEventHandler(EventHandler handler) = 0;
};

// A desktop without global hotkeys (Wayland, offscreen, no display): every registration is
// refused, so a hotkey exists but never fires.
class RefusingHotkeyService : public GlobalHotkeyService {
public:
  bool registerHotkey(std::uint32_t, std::uint32_t, HotKeyId) override { return false; }
  void unregisterHotkey(HotKeyId) override {}
  void setEventHandler(EventHandler) override {}
};

class ActiveGlobalHotkeyService
    : public ActiveInstance<GlobalHotkeyService, ActiveGlobalHotkeyService> {
public:
  static std::shared_ptr<GlobalHotkeyService> makeDefault() {
    return std::make_shared<RefusingHotkeyService>();
  }
};
