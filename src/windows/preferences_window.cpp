#include "windows/preferences_window.h"

#include "base/log.h"
#include "base/text/localization.h"
#include "php/main_menu_protocol.h"
#include "windows/preference_row_view.h"

#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

void PreferencesWindow::actOnMenu(PreferenceAction action) {
  if (action == PreferenceAction::none) {
    return;
  }
  ActiveMainMenu::shared()->refreshIcon();
  if (action == PreferenceAction::refreshIconAndMenu) {
    ActiveMainMenu::shared()->rebuildMenu();
  }
}

PreferencesWindow::PreferencesWindow(PreferenceRowModel::Act act,
                                     ShortcutRowFactory makeShortcutRow, QWidget* parent)
    : QWidget(parent, Qt::Window), tabWidget(new QTabWidget(this)) {
  setObjectName(QStringLiteral("preferencesWindow"));
  setWindowTitle(localized(QStringLiteral("prefs.title")));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabWidget);
  for (const PreferenceTabSpec& tab : preferenceTabs()) {
    auto* page = new QWidget;
    auto* rows = new QVBoxLayout(page);
    for (const PreferenceRowSpec& row : tab.rows) {
      if (row.kind == PreferenceRowSpec::Kind::shortcut) {
        if (makeShortcutRow) {
          rows->addWidget(makeShortcutRow(row, page));
        }
        continue;
      }
      rows->addWidget(new PreferenceRowView(PreferenceRowModel(row, act), page));
    }
    rows->addStretch();
    tabWidget->addTab(page, localized(QStringLiteral("prefs.tab.") + tab.label.toLower()));
    tabWidget->setTabToolTip(tabWidget->count() - 1, tab.label + QStringLiteral(" Icon"));
  }
  setFixedWidth(520);
}

PreferencesWindow::~PreferencesWindow() {
  Log::performance(QStringLiteral("deinit: PreferencesWindow.deinit"));
}
