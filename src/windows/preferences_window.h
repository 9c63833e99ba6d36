#pragma once

#include "windows/preference_row_model.h"

#include <QWidget>

#include <functional>

class QTabWidget;

// The preferences window: four tabs of rows built once from the preference table. The shortcut
// row comes from `makeShortcutRow`, which the application supplies with its hotkey service.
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

private:
  QTabWidget* tabWidget;
};
