/*
 * Plays the user's part for alerts and sheets by taking buttons from one shared script. An alert
 * is pressed in a loop until an action gives the controller a response, while a sheet gets a
 * single press and its action is queued. Alerts opened from within an action draw on the same
 * script, so buttons must be scripted in the order the presses happen.
 */
#include "support/recording_alert_presenter.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QMetaObject>

#include <optional>

namespace {

class RecordingAlertVC : public BetterAlertVC {
public:
  void closeWithResponse(int code) override {
    // The first response stands; later ones from the same action are ignored.
    if (!response) {
      response = code;
    }
  }
  std::optional<int> response;
};

}  // namespace

void RecordingAlertPresenter::answerWith(std::initializer_list<AlertButtonRole> buttons) {
  script.insert(script.end(), buttons);
}

// With an empty script, only the first press gets the default primary button. The false given
// afterwards stops an alert whose actions never close it from looping forever.
bool RecordingAlertPresenter::nextPress(bool firstPress, AlertButtonRole& button) {
  if (!script.empty()) {
    button = script.front();
    script.pop_front();
    return true;
  }
  button = AlertButtonRole::primary;
  return firstPress;
}

int RecordingAlertPresenter::showModal(const BetterAlertContent& alert) {
  // A copy of our own: an action may show a further alert, which grows the record.
  const BetterAlertContent shown = alert;
  shownAlerts.push_back(shown);
  RecordingAlertVC controller;
  AlertButtonRole button{};
  for (bool first = true; !controller.response; first = false) {
    if (!nextPress(first, button)) {
      ADD_FAILURE() << "The alert \"" << shown.title.toStdString()
                    << "\" is still open and no button is scripted";
      return ModalResponse::abort;
    }
    if (!shown.shows(button)) {
      ADD_FAILURE() << "The alert \"" << shown.title.toStdString()
                    << "\" hides the scripted button " << static_cast<int>(button);
      return ModalResponse::abort;
    }
    // The action runs right here and may leave the alert open, in which case the loop presses the
    // next button.
    shown.press(button, controller);
  }
  return *controller.response;
}

void RecordingAlertPresenter::showSheet(QObject* window, const ConfirmationContent& confirmation) {
  shownSheets.push_back(confirmation);
  windows.push_back(window);
  AlertButtonRole button{};
  // The result can be ignored, as a first press is given a button in either case.
  nextPress(true, button);
  if (button == AlertButtonRole::tertiary ||
      (button == AlertButtonRole::secondary && !confirmation.hasSecondButton())) {
    ADD_FAILURE() << "The sheet \"" << confirmation.messageText.toStdString() << "\" has no button "
                  << static_cast<int>(button);
    return;
  }
  // A secondary press passes the check above but runs nothing.
  if (button == AlertButtonRole::primary && confirmation.action) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), confirmation.action,
                              Qt::QueuedConnection);
  }
}
