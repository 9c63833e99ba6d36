#pragma once

#include "app/ui_interfaces/global_hotkey_service.h"

#include <QString>
#include <QStringList>

#include <set>
#include <utility>

// A desktop whose global shortcuts a test controls: it records each call ("register 35 6144 #1",
// "unregister #1"), refuses the combinations it is told to, and presses keys on request.
class RecordingHotkeyService : public GlobalHotkeyService {
public:
  bool registerHotkey(std::uint32_t keyCode, std::uint32_t carbonModifiers, HotKeyId id) override {
    calls << QStringLiteral("register %1 %2 #%3").arg(keyCode).arg(carbonModifiers).arg(id.id);
    return !refused.contains({keyCode, carbonModifiers});
  }
  void unregisterHotkey(HotKeyId id) override {
    calls << QStringLiteral("unregister #%1").arg(id.id);
  }
  void setEventHandler(EventHandler handler) override {
    calls << QStringLiteral("setEventHandler");
    eventHandler = std::move(handler);
  }

  void refuse(std::uint32_t keyCode, std::uint32_t carbonModifiers) {
    refused.insert({keyCode, carbonModifiers});
  }
  // Delivers a key event as the desktop would; false when no handler was ever set.
  bool press(HotKeyId id, bool pressed = true) const {
    if (!eventHandler) {
      return false;
    }
    eventHandler(id, pressed);
    return true;
  }

  QStringList calls;

private:
  std::set<std::pair<std::uint32_t, std::uint32_t>> refused;
  EventHandler eventHandler;
};
