/*
 * Holds the rules that go with an alert's content: which buttons it has, what a press does, and on
 * which thread it may appear. Presenters can ask shows() and press() instead of reading the
 * actions themselves.
 */
#include "base/alerts/alert_presenter.h"

#include "base/log.h"

#include <QCoreApplication>
#include <QThread>

AlertAction closingWith(int code) {
  return [code](BetterAlertVC& alert) { alert.closeWithResponse(code); };
}

bool BetterAlertContent::shows(AlertButtonRole role) const {
  switch (role) {
    case AlertButtonRole::primary:
      return true;
    case AlertButtonRole::secondary:
      return static_cast<bool>(secondary.action);
    case AlertButtonRole::tertiary:
      return static_cast<bool>(tertiary.action);
  }
  return false;
}

void BetterAlertContent::press(AlertButtonRole role, BetterAlertVC& alert) const {
  // Copied first: the action may show another alert or end this one, and must not run out of a
  // value that goes away under it.
  AlertAction action;
  switch (role) {
    case AlertButtonRole::primary:
      action = primary.action;
      break;
    case AlertButtonRole::secondary:
      // An absent action still ends the alert with 1001, even though shows() reports this button
      // as hidden.
      action = secondary.action ? secondary.action : closingWith(ModalResponse::secondButton);
      break;
    case AlertButtonRole::tertiary:
      action = tertiary.action;
      break;
  }
  // A first or third button without an action does nothing when pressed, and the alert keeps
  // running.
  if (action) {
    action(alert);
  }
}

bool mayPresentAlertHere() {
  const QCoreApplication* application = QCoreApplication::instance();
  // Without an application object there is no thread to compare with, so the answer is false.
  if (application != nullptr && QThread::currentThread() == application->thread()) {
    return true;
  }
  Log::error(QStringLiteral("You should always present alerts on the main thread!"));
  return false;
}
