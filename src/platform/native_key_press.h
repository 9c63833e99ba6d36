#pragma once

#include "app/hotkey/key.h"

#include <QString>

#include <optional>

class QKeyEvent;

// A key press in one of the application's windows as a shortcut records it: the Mac key the
// desktop's key symbol stands for (shortcuts are stored by its code on every platform), the text
// the key types without control, option or command, and whether caps lock was on.
struct NativeKeyPress {
  std::optional<Key> key;
  QString characters;
  bool capsLock = false;

  // Nothing in `key` for a key no Mac key stands for; events made without native data (as
  // QTest makes them) have none either.
  static NativeKeyPress of(const QKeyEvent& event);
};
