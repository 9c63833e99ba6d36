/*
 * Builds the tabs and rows from preferenceTabs() and, while a shortcut row listens, diverts the
 * window's key presses to it. The constructor notes each shortcut row with its page in
 * shortcutRows, and the key filter and the stop paths both work from that list. A key reaches the
 * filter on the application first, then listeningRow() picks the row on the current page, whose
 * recordKey() gets it. Changing tabs or hiding the window goes through stopListeningOutside().
 */
#include "windows/preferences_window.h"

#include "base/log.h"
#include "base/text/localization.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "windows/hotkey_preference_view.h"
#include "windows/preference_row_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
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
  // A title bar shows no second line: the subtitle heads the window instead.
  auto* subtitle = new QLabel(localized(QStringLiteral("prefs.subtitle")), this);
  subtitle->setObjectName(QStringLiteral("subtitle"));
  subtitle->setWordWrap(true);
  QPalette secondary = subtitle->palette();
  secondary.setColor(QPalette::WindowText, secondary.color(QPalette::Dark));
  subtitle->setPalette(secondary);
  layout->addWidget(subtitle);
  layout->addWidget(tabWidget);
  for (const PreferenceTabSpec& tab : preferenceTabs()) {
    auto* page = new QWidget;
    auto* rows = new QVBoxLayout(page);
    for (const PreferenceRowSpec& row : tab.rows) {
      if (row.kind == PreferenceRowSpec::Kind::shortcut) {
        if (makeShortcutRow) {
          QWidget* view = makeShortcutRow(row, page);
          rows->addWidget(view);
          // The cast gives null when the factory returns some other kind of widget: the row still
          // shows, but listening and stopping pass over it.
          shortcutRows.push_back({qobject_cast<HotkeyPreferenceView*>(view), page});
        }
        continue;
      }
      rows->addWidget(new PreferenceRowView(PreferenceRowModel(row, act), page));
    }
    rows->addStretch();
    // The label doubles as part of a key: "General" becomes prefs.tab.general, so a renamed label
    // needs a matching entry in the string table.
    tabWidget->addTab(page, localized(QStringLiteral("prefs.tab.") + tab.label.toLower()));
    tabWidget->setTabToolTip(tabWidget->count() - 1, tab.label + QStringLiteral(" Icon"));
  }
  setFixedWidth(520);
  // Connected once the tabs exist, because adding the first one already emits currentChanged.
  connect(tabWidget, &QTabWidget::currentChanged, this,
          [this] { stopListeningOutside(tabWidget->currentWidget()); });
  // Key presses go to the focused control first; the window has to see them before any of its
  // controls does (Tab would move the focus, Space press a button).
  qApp->installEventFilter(this);
}

bool PreferencesWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
    return false;
  }
  const auto* receiver = qobject_cast<QWidget*>(watched);
  // The filter sees events of the whole application, including those sent to native window
  // objects, which are no widgets, and to other windows; these pass on untouched.
  if (receiver == nullptr || receiver->window() != this) {
    return false;
  }
  HotkeyPreferenceView* row = listeningRow();
  if (row == nullptr) {
    return false;
  }
  // A listening row takes the key itself: no shortcut of the window may claim it.
  event->accept();
  // Qt sends ShortcutOverride ahead of KeyPress for the same key, so recording on both would
  // handle one press twice.
  if (event->type() == QEvent::KeyPress) {
    row->recordKey(*static_cast<QKeyEvent*>(event));
  }
  return true;
}

void PreferencesWindow::hideEvent(QHideEvent* event) {
  stopListeningOutside(nullptr);
  QWidget::hideEvent(event);
}

HotkeyPreferenceView* PreferencesWindow::listeningRow() const {
  for (const ShortcutRow& row : shortcutRows) {
    // The pointer turns null once its view is destroyed, so it is tested before use.
    if (row.view && row.page == tabWidget->currentWidget() && row.view->isListening()) {
      return row.view;
    }
  }
  return nullptr;
}

void PreferencesWindow::stopListeningOutside(const QWidget* page) {
  for (const ShortcutRow& row : shortcutRows) {
    if (row.view && row.page != page) {
      row.view->stopListening();
    }
  }
}

PreferencesWindow::~PreferencesWindow() {
  Log::performance(QStringLiteral("deinit: PreferencesWindow.deinit"));
}
