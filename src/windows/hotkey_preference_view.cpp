/*
 * Builds the preferences row for the shortcut and connects it to its ShortcutRecorder. Clicks and
 * key presses go to the recorder, and its change handler calls render(), which reads the button
 * title and the clear button's state back from it. The row keeps no copy of that state itself.
 */
#include "windows/hotkey_preference_view.h"

#include "app/app.h"
#include "base/text/localization.h"
#include "windows/managed_windows.h"
#include "windows/preference_row_view.h"
#include "windows/preference_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

HotkeyPreferenceView::HotkeyPreferenceView(const PreferenceRowSpec& entry, App& app,
                                           QWidget* parent)
    : QWidget(parent),
      shortcut(app),
      buttonSetShortcut(new QPushButton(this)),
      buttonClearShortcut(
          new QPushButton(localized(QStringLiteral("prefs.shortcut_clear")), this)) {
  setObjectName(QStringLiteral("hotkeyPreferenceView"));
  buttonSetShortcut->setMinimumWidth(180);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(6);
  buttons->addWidget(buttonSetShortcut);
  buttons->addWidget(buttonClearShortcut);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 6, 0, 6);
  layout->setSpacing(3);
  layout->addWidget(PreferenceRowView::sectionLabel(entry.sectionKey, this));
  layout->addLayout(buttons);
  layout->addWidget(PreferenceRowView::descriptionLabel(entry.descriptionKey, this));

  connect(buttonSetShortcut, &QPushButton::clicked, this, [this] { startListening(); });
  connect(buttonClearShortcut, &QPushButton::clicked, this, [this] { shortcut.clear(); });
  // The handler is in place before loading, so a change reported during the load already reaches
  // render(). Until render() runs, the set button has no title.
  shortcut.setChangeHandler([this] { render(); });
  shortcut.loadShortcut();
}

void HotkeyPreferenceView::recordKey(const QKeyEvent& event) {
  shortcut.keyPressed(event);
}

void HotkeyPreferenceView::stopListening() {
  shortcut.stopListening();
}

// The recorder starts first, then the keyboard focus is dropped; focusWidget() is null when no
// control of the window has it.
void HotkeyPreferenceView::startListening() {
  shortcut.startListening();
  // No control of the window keeps the keyboard, so Space or Return cannot press one meanwhile.
  if (QWidget* focused = window()->focusWidget()) {
    focused->clearFocus();
  }
}

void HotkeyPreferenceView::render() {
  buttonSetShortcut->setText(shortcut.buttonTitle());
  buttonClearShortcut->setEnabled(shortcut.clearEnabled());
}

void installShortcutRow() {
  // Assigns to the factory that the preferences controller passes to its window. App::shared() is
  // called when a row is built, not when the factory is installed.
  PreferencesWindowController::shortcutRowFactory() = [](const PreferenceRowSpec& entry,
                                                         QWidget* parent) -> QWidget* {
    return new HotkeyPreferenceView(entry, App::shared(), parent);
  };
}
