#include "platform/qt_alert_presenter.h"

#include "base/jobs/orderly_quit.h"
#include "platform/better_alert_dialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon iconFor(AlertStyle style) {
  switch (style) {
    case AlertStyle::warning:
      return QMessageBox::Warning;
    case AlertStyle::informational:
      return QMessageBox::Information;
    case AlertStyle::critical:
      return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

// A quit closes the alert as its last button would, without that button's action, so the modal
// run ends and whatever waits for it goes on to its end; once the quit has begun no alert shows.
int QtAlertPresenter::showModal(const BetterAlertContent& alert) {
  OrderlyQuit& quit = OrderlyQuit::shared();
  if (quit.hasBegun()) {
    return BetterAlertDialog::lastButtonResponse(alert);
  }
  BetterAlertDialog dialog(alert);
  QObject::connect(&quit, &OrderlyQuit::quitRequested, &dialog,
                   &BetterAlertDialog::closeAsByLastButton);
  dialog.placeOnScreen();
  return dialog.exec();
}

void QtAlertPresenter::showSheet(QObject* window, const ConfirmationContent& confirmation) {
  auto* parent = qobject_cast<QWidget*>(window);
  auto* box = new QMessageBox(iconFor(confirmation.style), QString(), confirmation.messageText,
                              QMessageBox::NoButton, parent, Qt::Sheet);
  box->setInformativeText(confirmation.informativeText);
  QAbstractButton* first = box->addButton(confirmation.buttonTitle, QMessageBox::AcceptRole);
  if (confirmation.hasSecondButton()) {
    box->addButton(confirmation.secondButtonTitle, QMessageBox::RejectRole);
  }
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
  QObject::connect(box, &QMessageBox::finished, box, [box, first, action = confirmation.action] {
    if (box->clickedButton() == first && action) {
      action();
    }
  });
  box->open();
}
