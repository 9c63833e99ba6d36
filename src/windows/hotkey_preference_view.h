#pragma once

#include "windows/shortcut_recorder.h"

#include <QWidget>

class App;
class QKeyEvent;
class QPushButton;
struct PreferenceRowSpec;

// The shortcut row of the preferences window: its heading, the set button that shows the
// shortcut (or asks for one while listening), the clear button and the description. The
// recorder decides; the row renders it and forwards the buttons. The window hands it its key
// presses while it listens.
class HotkeyPreferenceView : public QWidget {
  Q_OBJECT

public:
  HotkeyPreferenceView(const PreferenceRowSpec& entry, App& app, QWidget* parent = nullptr);

  QPushButton* setShortcutButton() const { return buttonSetShortcut; }
  QPushButton* clearShortcutButton() const { return buttonClearShortcut; }
  const ShortcutRecorder& recorder() const { return shortcut; }

  bool isListening() const { return shortcut.isListening(); }
  // A key press of the window while the row listens.
  void recordKey(const QKeyEvent& event);
  // The row's tab or window went away.
  void stopListening();

private:
  void startListening();
  void render();

  ShortcutRecorder shortcut;
  QPushButton* buttonSetShortcut;
  QPushButton* buttonClearShortcut;
};

// Makes the preferences window build its shortcut row as a HotkeyPreferenceView over
// App::shared(). The application calls it once, before the window is first shown.
void installShortcutRow();
