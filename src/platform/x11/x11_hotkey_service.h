#pragma once

#include "app/ui_interfaces/global_hotkey_service.h"

#include <QAbstractNativeEventFilter>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

struct xcb_connection_t;

// Global shortcuts on an X11 desktop: each combination is a passive key grab on the root window,
// made for the combination alone and with Num Lock and Caps Lock on, so the lock keys do not
// disable it. A combination that another client holds is refused. The key events arrive through
// Qt's event stream, where this service is a native event filter. Main thread only.
class X11HotkeyService : public GlobalHotkeyService, public QAbstractNativeEventFilter {
public:
  // `connection` is Qt's own connection of the running application, where the service installs
  // itself as a native event filter. The service may outlive the application (as the
  // process-wide service does), but is not used after it.
  explicit X11HotkeyService(xcb_connection_t* connection);
  ~X11HotkeyService() override;
  X11HotkeyService(const X11HotkeyService&) = delete;
  X11HotkeyService& operator=(const X11HotkeyService&) = delete;

  bool registerHotkey(std::uint32_t keyCode, std::uint32_t carbonModifiers, HotKeyId id) override;
  void unregisterHotkey(HotKeyId id) override;
  void setEventHandler(EventHandler handler) override;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
  // One grabbed combination. Several registrations of the same combination share it (a new
  // shortcut is registered before the old one is released), so the grab ends with the last one.
  struct Grab {
    std::vector<std::uint8_t> keycodes;
    std::uint16_t modifiers = 0;
    std::vector<HotKeyId> ids;
  };

  bool grab(const Grab& combination);
  void ungrab(const Grab& combination);
  std::vector<std::uint8_t> keycodesOf(std::uint32_t keysym) const;
  std::array<std::uint16_t, 4> lockVariants() const;
  std::uint16_t numLockMask() const;

  xcb_connection_t* connection;
  std::uint32_t root = 0;
  std::vector<Grab> grabs;
  // The grabbed keys now down, by keycode, with the ids their press went to.
  std::map<std::uint8_t, std::vector<HotKeyId>> held;
  EventHandler handler;
};
