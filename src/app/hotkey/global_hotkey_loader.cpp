/*
 * Reads the saved shortcut, decodes it and puts a hot key that opens the status menu into the
 * caller's field. One load() fetches the preference and hands it to the other, which decides
 * whether the field is left, emptied or replaced.
 */
#include "app/hotkey/global_hotkey_loader.h"

#include "app/hotkey/global_keybind_preference.h"
#include "base/log.h"
#include "base/settings/preferences.h"
#include "php/ui_interfaces/main_menu_protocol.h"

void GlobalHotkeyLoader::load(std::unique_ptr<HotKey>& shortcutHotkey) {
  load(shortcutHotkey, Preferences::shared().cachedString(PreferenceName::globalHotkey));
}

void GlobalHotkeyLoader::load(std::unique_ptr<HotKey>& shortcutHotkey,
                              const std::optional<QString>& stored) {
  if (!stored) {
    Log::info(QStringLiteral("No global hotkey was saved in preferences. None set."));
    return;
  }
  const auto preference = GlobalKeybindPreference::fromJson(stored);
  if (!preference) {
    Log::error(QStringLiteral("No global hotkey loaded, could not be parsed!"));
    shortcutHotkey.reset();
    return;
  }
  // The key code and the Carbon mask alone make the combination; the record's modifier booleans
  // are not read.
  shortcutHotkey = std::make_unique<HotKey>(KeyCombo{preference->keyCode, preference->carbonFlags});
  shortcutHotkey->setKeyDownHandler(keyDownAction());
}

HotKey::Handler GlobalHotkeyLoader::keyDownAction() {
  return [] { ActiveMainMenu::shared()->openMenuFromHotkey(); };
}
