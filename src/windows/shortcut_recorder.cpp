/*
 * Keeps three things in step for the global shortcut: the stored preference, the hot key held by
 * App, and the title and button state the row shows. A press enters through keyPressed(), which
 * cancels on Escape or Space, lets shortcutOf() turn the event into a shortcut or reject it, and
 * hands an accepted one to record(). Changes are announced through notify() once the fields are
 * set, so the handler reads finished state.
 */
#include "windows/shortcut_recorder.h"

#include "app/app.h"
#include "app/hotkey/carbon_modifiers.h"
#include "app/hotkey/global_hotkey_loader.h"
#include "app/hotkey/hot_key.h"
#include "app/hotkey/hot_keys_controller.h"
#include "base/log.h"
#include "base/platform_dialect.h"
#include "base/settings/preferences.h"
#include "base/text/localization.h"
#include "platform/native_key_press.h"

#include <QKeyEvent>

namespace {

QString setTitle() {
  return localized(QStringLiteral("prefs.shortcut_set"));
}

bool isModifierKey(Key key) {
  switch (key) {
    case Key::command:
    case Key::rightCommand:
    case Key::option:
    case Key::rightOption:
    case Key::control:
    case Key::rightControl:
    case Key::shift:
    case Key::rightShift:
    case Key::function:
    case Key::capsLock:
      return true;
    default:
      return false;
  }
}

bool isFunctionKey(Key key) {
  // Compares enumerator values, so f1 to f20 must stay one run in Key with no other key between
  // them.
  return key >= Key::f1 && key <= Key::f20;
}

}  // namespace

ShortcutRecorder::ShortcutRecorder(App& app) : app(app), title(setTitle()) {
}

void ShortcutRecorder::loadShortcut() {
  const auto stored = GlobalKeybindPreference::fromJson(
      Preferences::shared().cachedString(PreferenceName::globalHotkey));
  showsShortcut = stored.has_value();
  clearable = showsShortcut;
  title = stored ? stored->description() : setTitle();
  notify();
}

void ShortcutRecorder::startListening() {
  // clear() resets the listening flag, so it has to come first. It also notifies, so the handler
  // runs twice: once for the cleared row, once for the listening one.
  clear();
  listening = true;
  title = localized(QStringLiteral("prefs.shortcut_listening"));
  notify();
}

void ShortcutRecorder::clear() {
  listening = false;
  app.setShortcutHotkey(nullptr);
  showNoShortcut();
  Preferences::shared().update(PreferenceName::globalHotkey, std::nullopt);
  notify();
}

void ShortcutRecorder::stopListening() {
  if (!listening) {
    return;
  }
  listening = false;
  // After a recorded press the title already holds its description and stays; otherwise it still
  // holds the listening prompt and is reset.
  if (!showsShortcut) {
    showNoShortcut();
  }
  notify();
}

ShortcutRecorder::KeyOutcome ShortcutRecorder::keyPressed(const QKeyEvent& event) {
  if (!listening) {
    return KeyOutcome::ignored;
  }
  const std::optional<Key> key = NativeKeyPress::of(event).key;
  // Tested before the modifiers are looked at, so Control with Space cancels too.
  if (key == Key::escape || key == Key::space) {
    Log::info(QStringLiteral("A blacklisted key was pressed, canceling listen!"));
    clear();
    return KeyOutcome::cancelled;
  }
  const auto shortcut = shortcutOf(event);
  return shortcut ? record(*shortcut) : KeyOutcome::ignored;
}

std::optional<GlobalKeybindPreference> ShortcutRecorder::shortcutOf(const QKeyEvent& event) {
  const NativeKeyPress press = NativeKeyPress::of(event);
  if (event.isAutoRepeat() || !press.key || isModifierKey(*press.key) ||
      press.characters.isEmpty()) {
    return std::nullopt;
  }
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  const std::uint32_t carbonFlags = CarbonModifiers::carbonFlags(modifiers);
  constexpr std::uint32_t required =
      CarbonModifiers::controlKey | CarbonModifiers::optionKey | CarbonModifiers::cmdKey;
  // Shift alone does not count: Shift+A gives 0 here and is rejected, Control+A passes, and F5
  // passes with no modifier at all.
  if ((carbonFlags & required) == 0 && !isFunctionKey(*press.key)) {
    return std::nullopt;
  }
  GlobalKeybindPreference shortcut;
  shortcut.control = modifiers.testFlag(PlatformDialect::controlModifier);
  shortcut.command = modifiers.testFlag(PlatformDialect::commandModifier);
  shortcut.shift = modifiers.testFlag(Qt::ShiftModifier);
  shortcut.option = modifiers.testFlag(Qt::AltModifier);
  shortcut.capsLock = press.capsLock;
  shortcut.carbonFlags = carbonFlags;
  shortcut.characters = press.characters;
  shortcut.keyCode = Keys::carbonKeyCode(*press.key);
  return shortcut;
}

ShortcutRecorder::KeyOutcome ShortcutRecorder::record(const GlobalKeybindPreference& shortcut) {
  // The hot key held so far goes first: a desktop that refuses a combination already held would
  // otherwise refuse the same one recorded again, and the old registration would go right after.
  app.setShortcutHotkey(nullptr);
  auto hotKey = std::make_unique<HotKey>(KeyCombo{shortcut.keyCode, shortcut.carbonFlags},
                                         GlobalHotkeyLoader::keyDownAction());
  if (!HotKeysController::isAccepted(*hotKey)) {
    Log::warning(QStringLiteral("The desktop refused the shortcut %1, so none is set.")
                     .arg(shortcut.description()));
    listening = false;
    showNoShortcut();
    clearable = false;
    // The earlier hot key is already gone, so the stored shortcut goes too; otherwise the
    // preference would name a combination that App no longer holds.
    Preferences::shared().update(PreferenceName::globalHotkey, std::nullopt);
    notify();
    return KeyOutcome::refused;
  }
  Preferences::shared().update(PreferenceName::globalHotkey, shortcut.toJson());
  // Listening stays on, so a further accepted press replaces this shortcut, and Escape or Space
  // removes it.
  showsShortcut = true;
  clearable = true;
  title = shortcut.description();
  app.setShortcutHotkey(std::move(hotKey));
  notify();
  return KeyOutcome::recorded;
}

ShortcutRecorder::State ShortcutRecorder::state() const {
  // Tested first because listening and showsShortcut are both true after a recorded press.
  if (listening) {
    return State::listening;
  }
  return showsShortcut ? State::recorded : State::cleared;
}

void ShortcutRecorder::showNoShortcut() {
  showsShortcut = false;
  title = setTitle();
}

void ShortcutRecorder::notify() const {
  // Calling an empty std::function throws, and no handler need be set.
  if (changed) {
    changed();
  }
}
