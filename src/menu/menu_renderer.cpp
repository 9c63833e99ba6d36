#include "menu/menu_renderer.h"

#include "menu/scrolling_menu_style.h"
#include "menu/views/embedded_view_factory.h"
#include "menu/views/passive_widget_action.h"
#include "windows/menu_key_shortcuts.h"

#include <QAction>
#include <QMenu>
#include <QTextDocumentFragment>

namespace {

// A title shows as it is: an "&" in it is no mnemonic marker.
QString actionText(const MenuItem& item) {
  return MenuRenderer::displayedTitle(item).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void addEntry(const MenuItem& item, QMenu& menu, const MenuRenderer::Perform& perform) {
  if (!item.submenu.empty()) {
    auto* submenu = new QMenu(actionText(item), &menu);
    submenu->setToolTipsVisible(true);
    MenuRenderer::render(item.submenu, *submenu, perform);
    QAction* action = menu.addMenu(submenu);
    action->setToolTip(item.toolTip);
    return;
  }
  QAction* action = menu.addAction(actionText(item));
  action->setEnabled(item.enabled());
  if (item.checked) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  if (!item.keyEquivalent.isEmpty()) {
    action->setShortcut(item.keyEquivalent.keySequence());
    action->setShortcutVisibleInContextMenu(true);
  }
  if (!item.toolTip.isEmpty()) {
    action->setToolTip(item.toolTip);
  }
  if (item.action) {
    QObject::connect(action, &QAction::triggered, action, [perform, item] { perform(item); });
  }
}

void addView(const EmbeddedView& view, QMenu& menu) {
  // No view is an entry to choose: the menu's keys pass over each, and a click on one (on a blank
  // part of the services grid too) leaves the menu open. The grid's own buttons take clicks.
  menu.addAction(new PassiveWidgetAction(makeEmbeddedView(view, nullptr),
                                         view.kind == EmbeddedView::Kind::services, &menu));
}

}  // namespace

void MenuRenderer::render(const MenuItems& items, QMenu& menu, const Perform& perform) {
  menu.setToolTipsVisible(true);
  ScrollingMenuStyle::apply(menu);
  MenuKeyShortcuts::install(menu);
  for (const MenuItem& item : items) {
    switch (item.kind) {
      case MenuItem::Kind::separator:
        menu.addSeparator();
        break;
      case MenuItem::Kind::view:
        if (item.view) {
          addView(*item.view, menu);
        }
        break;
      case MenuItem::Kind::entry:
        addEntry(item, menu, perform);
        break;
    }
  }
}

void MenuRenderer::renderAnew(const MenuItems& items, QMenu& menu, const Perform& perform) {
  const QList<QMenu*> submenus = menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
  // Deletes the entries and views the menu owns; a submenu's own action goes with the submenu.
  menu.clear();
  qDeleteAll(submenus);
  render(items, menu, perform);
}

QString MenuRenderer::displayedTitle(const MenuItem& item) {
  if (!item.titleIsHtml) {
    return item.title;
  }
  return QTextDocumentFragment::fromHtml(item.title)
      .toPlainText()
      .replace(QChar::LineSeparator, QStringLiteral(" · "))
      .replace(QLatin1Char('\n'), QStringLiteral(" · "))
      .trimmed();
}
