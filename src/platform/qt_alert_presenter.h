#pragma once

#include "base/alerts/alert_presenter.h"

// Shows alerts with Qt Widgets: modal alerts as a BetterAlertDialog, confirmations as the
// platform's message box, as a sheet on their window where the platform has sheets.
class QtAlertPresenter : public AlertPresenter {
public:
  int showModal(const BetterAlertContent& alert) override;
  void showSheet(QObject* window, const ConfirmationContent& confirmation) override;
};
