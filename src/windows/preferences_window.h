#pragma once

#include "windows/preference_row_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class HotkeyPreferenceView;
class QTabWidget;

// The preferences window: four tabs of rows built once from the preference table. The shortcut
// row comes from `makeShortcutRow`, which the application supplies with its hotkey service.
// While a shortcut row of the shown tab listens, every key press in the window goes to it and to
// nothing else; switching tabs or hiding the window ends its listening.
class PreferencesWindow : public QWidget {
  Q_OBJECT

public:
  using ShortcutRowFactory = std::function<QWidget*(const PreferenceRowSpec&, QWidget* parent)>;

  explicit PreferencesWindow(PreferenceRowModel::Act act, ShortcutRowFactory makeShortcutRow = {},
                             QWidget* parent = nullptr);
  ~PreferencesWindow() override;

  QTabWidget* tabs() const { return tabWidget; }

  // What a row asks of the status menu after it stored its value.
  static void actOnMenu(PreferenceAction action);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  struct ShortcutRow {
    QPointer<HotkeyPreferenceView> view;
    QWidget* page;
  };

  // The shortcut row of the shown tab that listens, or null.
  HotkeyPreferenceView* listeningRow() const;
  // Ends the listening of every shortcut row not on `page` (of all of them for null).
  void stopListeningOutside(const QWidget* page);

  QTabWidget* tabWidget;
  std::vector<ShortcutRow> shortcutRows;
};
