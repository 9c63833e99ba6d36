#include "platform/qt_alert_presenter.h"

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

int QtAlertPresenter::showModal(const BetterAlertContent& alert) {
  BetterAlertDialog dialog(alert);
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
