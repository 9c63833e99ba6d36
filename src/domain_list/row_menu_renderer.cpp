#include "domain_list/row_menu_renderer.h"

#include "windows/menu_key_shortcuts.h"

#include <QMenu>

namespace {

// "F" is shift and the command key with F; "f" would be the command key alone.
QKeySequence shortcutOf(const QString& keyEquivalent) {
  if (keyEquivalent.isEmpty()) {
    return {};
  }
  const QString key = keyEquivalent.toUpper();
  const bool shifted = keyEquivalent != keyEquivalent.toLower();
  return QKeySequence(QStringLiteral("Ctrl+") + (shifted ? QStringLiteral("Shift+") : QString()) +
                      key);
}

void addItems(QMenu* menu, const RowMenu& items,
              const std::function<void(const RowMenuItem&)>& perform) {
  MenuKeyShortcuts::install(*menu);
  for (const RowMenuItem& item : items) {
    switch (item.kind) {
      case RowMenuItem::Kind::separator:
        menu->addSeparator();
        break;
      case RowMenuItem::Kind::header:
        menu->addSection(item.title);
        break;
      case RowMenuItem::Kind::submenu:
        addItems(menu->addMenu(item.title), item.items, perform);
        break;
      case RowMenuItem::Kind::entry: {
        QAction* action = menu->addAction(item.title);
        action->setEnabled(item.action.has_value());
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        action->setShortcut(shortcutOf(item.keyEquivalent));
        QObject::connect(action, &QAction::triggered, menu, [perform, item] { perform(item); });
        break;
      }
    }
  }
}

}  // namespace

QMenu* renderRowMenu(const RowMenu& items, const std::function<void(const RowMenuItem&)>& perform,
                     QWidget* parent) {
  auto* menu = new QMenu(parent);
  addItems(menu, items, perform);
  return menu;
}
