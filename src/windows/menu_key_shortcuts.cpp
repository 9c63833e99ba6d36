#include "windows/menu_key_shortcuts.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace {

// The menu a submenu hangs from, up to the one that was opened first.
QMenu* outermostMenu(QMenu& menu) {
  QMenu* outermost = &menu;
  while (auto* parent = qobject_cast<QMenu*>(outermost->parentWidget())) {
    outermost = parent;
  }
  return outermost;
}

bool isModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
         key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

// Only the keys a shortcut can name: a modifier alone, or a key Qt could not name, is none.
QKeySequence pressedKeys(const QKeyEvent& press) {
  const int key = press.key();
  if (key == 0 || key == Qt::Key_unknown || isModifierKey(key)) {
    return {};
  }
  // A digit of the keypad is the same digit to a menu.
  const Qt::KeyboardModifiers modifiers = press.modifiers() & ~Qt::KeypadModifier;
  return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

// The open menus from `menu` outwards, closed innermost first, as a click closes them.
void closeOutwards(QMenu& menu) {
  QList<QPointer<QMenu>> chain;
  for (QMenu* each = &menu; each; each = qobject_cast<QMenu*>(each->parentWidget())) {
    chain.append(each);
  }
  for (const QPointer<QMenu>& each : chain) {
    if (each && each->isVisible()) {
      each->hide();
    }
  }
}

}  // namespace

MenuKeyShortcuts::MenuKeyShortcuts(QMenu& menu) : QObject(&menu) {
  menu.installEventFilter(this);
}

void MenuKeyShortcuts::install(QMenu& menu) {
  if (!menu.findChild<MenuKeyShortcuts*>(QString(), Qt::FindDirectChildrenOnly)) {
    new MenuKeyShortcuts(menu);
  }
}

QAction* MenuKeyShortcuts::entryFor(const QMenu& menu, const QKeySequence& keys) {
  if (keys.isEmpty()) {
    return nullptr;
  }
  for (QAction* action : menu.actions()) {
    if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) {
      continue;
    }
    if (QMenu* submenu = action->menu()) {
      if (QAction* found = entryFor(*submenu, keys)) {
        return found;
      }
    } else if (action->shortcut() == keys) {
      return action;
    }
  }
  return nullptr;
}

bool MenuKeyShortcuts::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::KeyPress;
  if (!press && event->type() != QEvent::KeyRelease) {
    return false;
  }
  auto* menu = qobject_cast<QMenu*>(watched);
  if (!menu) {
    return false;
  }
  // A keyboard sends the modifier of "Alt+2" on its own first, and some styles close a menu on a
  // bare Alt (as a menu bar's Alt navigation would): the digit would then reach whatever window
  // has the focus. A modifier alone does nothing in a menu that is open.
  if (isModifierKey(static_cast<QKeyEvent*>(event)->key())) {
    return true;
  }
  if (!press) {
    return false;
  }
  const QPointer<QAction> entry =
      entryFor(*outermostMenu(*menu), pressedKeys(*static_cast<QKeyEvent*>(event)));
  if (!entry) {
    return false;
  }
  closeOutwards(*menu);
  if (entry && entry->isEnabled()) {
    entry->trigger();
  }
  return true;
}
