#pragma once

#include <QProxyStyle>

class QMenu;

// The application's style, except that a menu taller than its screen scrolls and keeps its
// order. The styles' own answer splits such a menu into columns, and the entries that overflow
// (the last of them "Quit") stand alone in a column of their own at the top of the screen.
class ScrollingMenuStyle : public QProxyStyle {
  Q_OBJECT

public:
  // Gives `menu` the one shared instance, made on first use and kept for the process.
  static void apply(QMenu& menu);

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override;

private:
  ScrollingMenuStyle();
};
