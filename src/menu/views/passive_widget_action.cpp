#include "menu/views/passive_widget_action.h"

#include <QEvent>

PassiveWidgetAction::PassiveWidgetAction(QWidget* widget, bool widgetEnabled, QObject* parent)
    : QWidgetAction(parent) {
  setEnabled(false);
  setDefaultWidget(widget);
  widget->setEnabled(widgetEnabled);
}

bool PassiveWidgetAction::event(QEvent* event) {
  // Past QWidgetAction's handling, which would set the widget's enabled state to the action's.
  if (event->type() == QEvent::ActionChanged) {
    return QAction::event(event);
  }
  return QWidgetAction::event(event);
}
