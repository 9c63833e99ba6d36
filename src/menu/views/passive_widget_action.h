#pragma once

#include <QWidgetAction>

// A widget in a menu that is no entry to choose: disabled, so the menu's keys pass over it and a
// click on a blank part of it leaves the menu open, while the widget keeps the enabled state it
// is given (a grid's own buttons still take clicks). A plain QWidgetAction hands its own enabled
// state to its widget whenever it changes.
class PassiveWidgetAction : public QWidgetAction {
  Q_OBJECT

public:
  // Owns `widget`, enabled as `widgetEnabled` says.
  PassiveWidgetAction(QWidget* widget, bool widgetEnabled, QObject* parent);

protected:
  bool event(QEvent* event) override;
};
