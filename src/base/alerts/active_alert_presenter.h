#pragma once

#include "base/alerts/alert_presenter.h"
#include "base/jobs/active_instance.h"

// The process-wide alert presenter. The application installs the one of its user interface and
// tests put a recording one in place; until then alerts are logged and answered with
// ModalResponse::abort, so nothing a caller guards behind a confirmation happens unseen.
class ActiveAlertPresenter : public ActiveInstance<AlertPresenter, ActiveAlertPresenter> {
public:
  static std::shared_ptr<AlertPresenter> makeDefault();
};
