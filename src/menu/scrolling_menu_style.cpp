/*
 * Answers one style hint itself, the rest through a base style.
 */
#include "menu/scrolling_menu_style.h"

#include <QApplication>
#include <QMenu>
#include <QStyleFactory>

// The proxy owns its base, so it gets a fresh instance.
ScrollingMenuStyle::ScrollingMenuStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
  // setStyle takes no ownership, so the application object deletes this.
  setParent(qApp);
}

void ScrollingMenuStyle::apply(QMenu& menu) {
  static ScrollingMenuStyle* const shared = new ScrollingMenuStyle;
  menu.setStyle(shared);
}

int ScrollingMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* returnData) const {
  if (hint == SH_Menu_Scrollable) {
    return 1;
  }
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}
