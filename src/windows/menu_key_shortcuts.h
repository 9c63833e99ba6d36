#pragma once

#include <QKeySequence>
#include <QObject>

class QAction;
class QMenu;

// Makes the shortcuts shown beside a popup menu's entries work while the menu is open. Qt leaves
// an entry's shortcut to the window the menu is attached to, and the status item's menu and a
// table row's context menu are attached to none, so a key pressed in them would do nothing. Here
// a key press in the open menu (or one of its submenus) runs the enabled entry of the whole menu
// that shows it, as a click on it would: the menu closes, then the entry is triggered. A modifier
// pressed or released on its own is kept from the menu, which stays open for the key that
// follows it. Other keys (arrows, Return, Escape) reach the menu as before.
class MenuKeyShortcuts : public QObject {
  Q_OBJECT

public:
  // Watches `menu`; once per menu, however often it is called. Every submenu that should take
  // the keys is watched by a call of its own. Main thread.
  static void install(QMenu& menu);

  // The first enabled, visible entry of `menu` and its submenus, in menu order, whose shortcut is
  // `keys`; null for none.
  static QAction* entryFor(const QMenu& menu, const QKeySequence& keys);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  explicit MenuKeyShortcuts(QMenu& menu);
};
