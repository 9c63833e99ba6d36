#pragma once

#include "base/alerts/alert_presenter.h"

#include <deque>
#include <initializer_list>
#include <vector>

// An alert presenter for tests: keeps every alert and sheet it is given and answers by pressing
// scripted buttons, running their actions as the real alert does. Each press takes the next
// scripted button; an alert with nothing scripted gets its first button. An alert still open
// when the script has run out (its actions did not end it), or a press of a hidden button, fails
// the running test and ends the alert with ModalResponse::abort.
//
// A sheet's action runs as in the program: later, from the main thread's event loop, so a test
// processes events before it looks for the action's effect.
class RecordingAlertPresenter : public AlertPresenter {
public:
  void answerWith(std::initializer_list<AlertButtonRole> buttons);

  const std::vector<BetterAlertContent>& alerts() const { return shownAlerts; }
  const std::vector<ConfirmationContent>& sheets() const { return shownSheets; }
  const std::vector<QObject*>& sheetWindows() const { return windows; }

  int showModal(const BetterAlertContent& alert) override;
  void showSheet(QObject* window, const ConfirmationContent& confirmation) override;

private:
  bool nextPress(bool firstPress, AlertButtonRole& button);

  std::deque<AlertButtonRole> script;
  std::vector<BetterAlertContent> shownAlerts;
  std::vector<ConfirmationContent> shownSheets;
  std::vector<QObject*> windows;
};
