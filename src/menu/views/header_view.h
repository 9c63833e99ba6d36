#pragma once

#include "menu/views/header_view_model.h"

#include <QWidget>

class QLabel;
class QWidgetAction;

// The heading of a menu section (and of the domain list's row menus): bold upper-case text in
// the secondary colour, 14 points in from the leading edge, across the full width.
class HeaderView : public QWidget {
  Q_OBJECT

public:
  explicit HeaderView(const HeaderViewModel& model, QWidget* parent = nullptr);

  // A menu entry showing the heading `text`, at least `minimumWidth` wide; owned by `parent`.
  static QWidgetAction* makeAction(const QString& text, QObject* parent, int minimumWidth = 0);

  QString shownText() const;

private:
  QLabel* label;
};
