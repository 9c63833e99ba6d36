/*
 * Gathers the parts of a modal alert in one value and passes that to the active presenter. Texts
 * are resolved when a step is called, not when the alert is shown.
 */
#include "base/alerts/better_alert.h"

#include "base/alerts/active_alert_presenter.h"

BetterAlert& BetterAlert::withInformation(const AlertText& title, const AlertText& subtitle,
                                          const AlertText& description) {
  value.title = title.resolved();
  value.subtitle = subtitle.resolved();
  value.description = description.resolved();
  return *this;
}

BetterAlert& BetterAlert::withPrimary(const AlertText& text, AlertAction action) {
  value.primary = {text.resolved(), std::move(action)};
  return *this;
}

BetterAlert& BetterAlert::withSecondary(const AlertText& text, AlertAction action) {
  value.secondary = {text.resolved(), std::move(action)};
  return *this;
}

BetterAlert& BetterAlert::withTertiary(const AlertText& text, AlertAction action) {
  value.tertiary = {text.resolved(), std::move(action)};
  // Judged by the resolved text and set on every call, so a later call with a title turns the help
  // style off again.
  value.tertiaryHasHelpStyle = value.tertiary.text.isEmpty();
  return *this;
}

int BetterAlert::show() const {
  // Checked before the presenter is fetched, so a refused call never reaches it.
  if (!mayPresentAlertHere()) {
    return ModalResponse::abort;
  }
  return ActiveAlertPresenter::shared()->showModal(value);
}
