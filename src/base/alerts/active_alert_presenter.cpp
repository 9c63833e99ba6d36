/*
 * Supplies a fallback presenter that shows nothing and only logs the title or message it was
 * given.
 */
#include "base/alerts/active_alert_presenter.h"

#include "base/log.h"

namespace {

class UnattendedAlertPresenter : public AlertPresenter {
public:
  int showModal(const BetterAlertContent& alert) override {
    Log::error(QStringLiteral("No alert presenter is installed; not shown: ") + alert.title);
    return ModalResponse::abort;
  }

  // The confirmation's action is neither run nor kept, which to the caller looks like a sheet that
  // never ended with its first button.
  void showSheet(QObject* /*window*/, const ConfirmationContent& confirmation) override {
    Log::error(QStringLiteral("No alert presenter is installed; not shown: ") +
               confirmation.messageText);
  }
};

}  // namespace

std::shared_ptr<AlertPresenter> ActiveAlertPresenter::makeDefault() {
  return std::make_shared<UnattendedAlertPresenter>();
}
