/*
 * Does the arithmetic and the decisions behind the services grid without touching a widget.
 * Services become cells through controlFor(), and a clicked cell's control becomes an action
 * through clickFor(). The only state is the column and row counts, fixed in the constructor.
 */
#include "menu/views/services_view_model.h"

#include <algorithm>

// The division rounds up so that a partly filled row counts: 5 formulae at four to a row give (5 +
// 3) / 4 = 2, and none give 3 / 4 = 0. `rows` reads `columns`, so `columns` must stay declared
// first; being at least 1, it also rules out a division by zero.
ServicesViewModel::ServicesViewModel(qsizetype formulaCount, int perRow)
    : columns(std::max(perRow, 1)),
      rows(static_cast<int>((std::max<qsizetype>(formulaCount, 0) + columns - 1) / columns)) {
}

QList<QList<ServicesViewModel::Cell>> ServicesViewModel::cells(
    const QList<Service>& services,
    const std::function<bool(const HomebrewFormula&)>& isBusy) const {
  QList<QList<Cell>> grid;
  for (qsizetype index = 0; index < services.size(); ++index) {
    // True for index 0 as well, so a row exists before grid.last() is first used.
    if (index % columns == 0) {
      grid.append(QList<Cell>());
    }
    const Service& service = services[index];
    // An empty `isBusy` is allowed and means that nothing is busy.
    const bool busy = isBusy && isBusy(service.formula);
    grid.last().append(
        Cell{service, service.formula.name().toUpper(), controlFor(service.status, busy)});
  }
  return grid;
}

ServicesViewModel::Control ServicesViewModel::controlFor(Service::Status status, bool busy) {
  // Busy outranks the status, so the spinner stays while a toggle runs, whatever status was last
  // reported.
  if (busy) {
    return Control::busy;
  }
  switch (status) {
    case Service::Status::missing:
      return Control::missingButton;
    case Service::Status::error:
      return Control::errorButton;
    case Service::Status::active:
      return Control::activeButton;
    case Service::Status::inactive:
      break;
  }
  return Control::inactiveButton;
}

ServicesViewModel::Click ServicesViewModel::clickFor(Control control) {
  switch (control) {
    case Control::busy:
      return Click::none;
    case Control::missingButton:
      return Click::showMissingAlert;
    case Control::errorButton:
    case Control::activeButton:
    case Control::inactiveButton:
      break;
  }
  return Click::toggle;
}

ServicesViewModel::StatusLine ServicesViewModel::statusLine(const ServicesSummary& summary) {
  // The colour name itself is the test: the help button appears only for this exact name.
  const bool red = summary.statusColor == QStringLiteral("StatusColorRed");
  // A red line caused by a missing service explains itself with the not-running texts.
  const QString stem = summary.hasError ? QStringLiteral("alert.key_service_has_error")
                                        : QStringLiteral("alert.key_service_not_running");
  return {summary.statusColor, summary.statusText, red, stem};
}

ServicesViewModel::StatusLine ServicesViewModel::statusLine(const ServicesManager& manager) {
  return statusLine(ServicesSummary::of(manager.services(), manager.firstRunComplete()));
}
