#pragma once

#include <QString>

#include <functional>

class QObject;

// The platform's modal response codes. An action may also end an alert with a code of its own.
namespace ModalResponse {
constexpr int firstButton = 1000;
constexpr int secondButton = 1001;
constexpr int thirdButton = 1002;
// An alert that was never shown (asked for off the main thread, or with no presenter installed).
constexpr int abort = -1001;
}  // namespace ModalResponse

// What a running alert offers to its buttons' actions.
class BetterAlertVC {
public:
  virtual ~BetterAlertVC() = default;
  // Closes the alert's window and ends its modal run with `code`.
  virtual void closeWithResponse(int code) = 0;
};

// An empty action is an absent one.
using AlertAction = std::function<void(BetterAlertVC&)>;

// The ready-made action that only ends the alert with `code`.
AlertAction closingWith(int code);

enum class AlertButtonRole { primary, secondary, tertiary };

struct BetterAlertButton {
  QString text;
  AlertAction action;
};

// Everything a presenter needs to show one modal alert, texts already localised.
struct BetterAlertContent {
  QString title;
  QString subtitle;
  QString description;  // hidden when empty
  BetterAlertButton primary;
  BetterAlertButton secondary;
  BetterAlertButton tertiary;
  bool tertiaryHasHelpStyle = false;  // the round question-mark button, without a title

  // The first button is always there; the others only with an action.
  bool shows(AlertButtonRole role) const;
  // What pressing the button does: its action, or without one, for the second button only,
  // ending the alert with the second-button response.
  void press(AlertButtonRole role, BetterAlertVC& alert) const;
};

// The look of a confirmation sheet.
enum class AlertStyle { warning, informational, critical };

struct ConfirmationContent {
  QString messageText;
  QString informativeText;
  QString buttonTitle;
  QString secondButtonTitle;  // no second button when empty
  AlertStyle style = AlertStyle::warning;
  std::function<void()> action;  // runs only when the sheet ends with the first button

  bool hasSecondButton() const { return !secondButtonTitle.isEmpty(); }
};

// Shows alerts to the user. Called on the main thread only.
class AlertPresenter {
public:
  virtual ~AlertPresenter() = default;
  // Runs the alert modally until an action ends it and returns the code it ended with.
  virtual int showModal(const BetterAlertContent& alert) = 0;
  // Shows a confirmation as a sheet on `window` (any window of the user interface, or none) and
  // returns at once; the action runs later, when the first button ends the sheet.
  virtual void showSheet(QObject* window, const ConfirmationContent& confirmation) = 0;
};

// Alerts belong to the main thread. Off it, logs "You should always present alerts on the main
// thread!" and gives false: the caller then shows nothing.
bool mayPresentAlertHere();
