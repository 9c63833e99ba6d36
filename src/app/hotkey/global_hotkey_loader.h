#pragma once

#include "app/hotkey/hot_key.h"

#include <QString>

#include <memory>
#include <optional>

// Turns the stored shortcut into the hot key in force. Main thread only.
class GlobalHotkeyLoader {
public:
  // Loads the shortcut the shared preferences hold under "global_hotkey" into `shortcutHotkey`
  // (App's field): once at start-up.
  static void load(std::unique_ptr<HotKey>& shortcutHotkey);
  // With nothing stored, logs so and leaves `shortcutHotkey` as it is; with text that does not
  // decode, logs an error and empties it; otherwise puts a new registered hot key there (the one
  // held before is released, which unregisters it) with the key-down action below.
  static void load(std::unique_ptr<HotKey>& shortcutHotkey, const std::optional<QString>& stored);

  // What pressing the shortcut does: opens the status menu as a click on the status item would
  // and brings the application to the front. The shortcut recorder gives its hot keys the same.
  static HotKey::Handler keyDownAction();
};
