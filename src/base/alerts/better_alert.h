#pragma once

#include "base/alerts/alert_presenter.h"
#include "base/alerts/alert_text.h"

// The application's modal alert: built step by step (each step returns the same alert, so the
// calls chain), then shown through the active alert presenter.
//
//   const int response = BetterAlert()
//                            .withInformation("alert.x.title", "alert.x.subtitle")
//                            .withPrimary("generic.ok")
//                            .show();
class BetterAlert {
public:
  // An empty description hides that line, and the first button moves up under the subtitle.
  BetterAlert& withInformation(const AlertText& title, const AlertText& subtitle,
                               const AlertText& description = {});
  BetterAlert& withPrimary(const AlertText& text,
                           AlertAction action = closingWith(ModalResponse::firstButton));
  // The second button is hidden when the action is empty.
  BetterAlert& withSecondary(const AlertText& text,
                             AlertAction action = closingWith(ModalResponse::secondButton));
  // The third button is hidden when the action is empty; an empty text makes it the round help
  // button.
  BetterAlert& withTertiary(const AlertText& text, AlertAction action);

  // Main thread only (off it nothing is shown and the result is ModalResponse::abort). Blocks in
  // the modal run until an action ends it and returns the code it ended with.
  int show() const;

  const BetterAlertContent& content() const { return value; }

private:
  BetterAlertContent value;
};
