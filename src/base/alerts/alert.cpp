/*
 * Resolves the four texts and hands them, with the action, to the active presenter as one
 * confirmation. The thread check comes first, so a refused call resolves no text and drops the
 * action.
 */
#include "base/alerts/alert.h"

#include "base/alerts/active_alert_presenter.h"

void Alert::confirm(QObject* window, const AlertText& messageText, const AlertText& informativeText,
                    const AlertText& buttonTitle, const AlertText& secondButtonTitle,
                    AlertStyle style, std::function<void()> action) {
  if (!mayPresentAlertHere()) {
    return;
  }
  ActiveAlertPresenter::shared()->showSheet(
      window, {messageText.resolved(), informativeText.resolved(), buttonTitle.resolved(),
               secondButtonTitle.resolved(), style, std::move(action)});
}
