#pragma once

#include "app/hotkey/global_keybind_preference.h"

#include <QString>

#include <functional>
#include <optional>

class App;
class QKeyEvent;

// What the shortcut row of the preferences window does, without its widget: it shows the stored
// global shortcut, listens for key presses after its set button, and records each accepted press
// as the stored shortcut (JSON under "global_hotkey") and as App's registered hot key. Escape and
// Space end listening and leave no shortcut. Main thread only.
class ShortcutRecorder {
public:
  enum class State {
    cleared,    // no shortcut shown
    recorded,   // a shortcut's description shown
    listening,  // key presses are recorded
  };
  // What a key press did.
  enum class KeyOutcome { ignored, cancelled, recorded, refused };

  explicit ShortcutRecorder(App& app);

  // Shows what "global_hotkey" holds: its description, or no shortcut (with the clear button
  // disabled) when nothing is stored or the text does not decode.
  void loadShortcut();
  // The set button: removes the shortcut, then listens.
  void startListening();
  // The clear button, and Escape or Space while listening: ends listening and removes the stored
  // shortcut and the hot key. The clear button keeps its state.
  void clear();
  // The tab or the window went away: listening ends and nothing stored changes. A button still
  // asking for a key then shows that there is no shortcut, since listening removed it.
  void stopListening();

  // A key press in the preferences window; only while listening does it do anything. A press of
  // a modifier key, a repeat, a key no shortcut can use and a key without control, option or
  // command (F1-F20 excepted) are ignored: such a shortcut would swallow that key in every
  // application.
  KeyOutcome keyPressed(const QKeyEvent& event);

  State state() const;
  bool isListening() const { return listening; }
  const QString& buttonTitle() const { return title; }
  bool clearEnabled() const { return clearable; }

  // Called after every change of what the row shows.
  void setChangeHandler(std::function<void()> handler) { changed = std::move(handler); }

  // The shortcut a key press would record, or nothing for a press that is ignored.
  static std::optional<GlobalKeybindPreference> shortcutOf(const QKeyEvent& event);

private:
  KeyOutcome record(const GlobalKeybindPreference& shortcut);
  void showNoShortcut();
  void notify() const;

  App& app;
  bool listening = false;
  bool showsShortcut = false;
  bool clearable = false;
  QString title;
  std::function<void()> changed;
};
