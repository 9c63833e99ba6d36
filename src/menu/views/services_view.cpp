/*
 * Keeps a grid of service cells and a status line in step with the services manager. The signals
 * of the manager and of the toggles all lead to refresh(), which recomputes cells and status
 * through the view model and pushes them into the widgets, rebuilding the grid only when the
 * number of cells changes. A click travels the other way, from a cell to clickedOn(), which shows
 * an alert or hands the formula to the toggles.
 */
#include "menu/views/services_view.h"

#include "base/alerts/better_alert.h"
#include "base/jobs/jobs.h"
#include "homebrew/services_manager.h"
#include "homebrew/valet_services_manager.h"
#include "menu/icon/status_symbols.h"
#include "menu/views/embedded_view_style.h"
#include "menu/views/help_button.h"
#include "menu/views/service_view.h"
#include "windows/view_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

constexpr int dotSide = 10;

// Builds the three text keys from one stem. The last ending is a parameter because the callers
// differ: the missing-service alert uses ".description", the status alert ".desc".
void showAlert(const QString& stem, const char* descriptionSuffix) {
  BetterAlert()
      .withInformation(stem + QStringLiteral(".title"), stem + QStringLiteral(".subtitle"),
                       stem + QLatin1String(descriptionSuffix))
      .withPrimary("generic.ok")
      .show();
}

}  // namespace

// The returned work refers to the manager without owning it, so the manager must outlive any
// toggle still running.
ServiceToggles::Work ServicesView::toggleThrough(ServicesManager& manager) {
  return [&manager](const HomebrewFormula& formula) {
    // The application's model tells a user's service from an elevated one of the same name.
    if (auto* valet = dynamic_cast<ValetServicesManager*>(&manager)) {
      valet->toggleService(formula);
    } else {
      manager.toggleService(formula.name());
    }
  };
}

ServicesView::ServicesView(ServicesManager& manager, int perRow, QWidget* parent)
    : ServicesView(manager, perRow, ServiceToggles::shared(), toggleThrough(manager), parent) {
}

// The heights come from the number of tracked formulae, not from the services reported so far, so
// the view keeps its size when the cells change. With 6 formulae, four to a row, there are 2 rows:
// 2 * 48 = 96 for the grid, plus 20 for the status line, 116 in all.
ServicesView::ServicesView(ServicesManager& manager, int perRow, ServiceToggles& toggles,
                           ServiceToggles::Work toggle, QWidget* parent)
    : QWidget(parent),
      manager(manager),
      toggles(&toggles),
      toggle(std::move(toggle)),
      layoutModel(manager.formulae().size(), perRow) {
  EmbeddedViewStyle::paintDebugBackground(*this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* grid = new QWidget(this);
  grid->setFixedHeight(static_cast<int>(layoutModel.allRowHeight()));
  rowsLayout = new QVBoxLayout(grid);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(ServicesViewModel::rowSpacing);
  layout->addWidget(grid, 0, Qt::AlignHCenter);
  layout->addWidget(makeStatusLine());
  setFixedHeight(static_cast<int>(layoutModel.height()));

  connect(&manager, &ServicesManager::servicesChanged, this, &ServicesView::refresh);
  connect(&manager, &ServicesManager::firstRunCompleteChanged, this, &ServicesView::refresh);
  // Here `toggles` is the reference parameter; in the other methods the name means the QPointer
  // member, which turns null once the object is destroyed.
  connect(&toggles, &ServiceToggles::changed, this, &ServicesView::refresh);
  // Has to come last: it uses rowsLayout and the status widgets, which are null until the steps
  // above have made them.
  refresh();
}

QWidgetAction* ServicesView::makeAction(ServicesManager& manager, QObject* parent) {
  auto* action = new QWidgetAction(parent);
  action->setDefaultWidget(new ServicesView(manager, 4));
  return action;
}

QWidget* ServicesView::makeStatusLine() {
  auto* line = new QWidget(this);
  line->setFixedHeight(ServicesViewModel::statusHeight);
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(5);
  statusDot = new QLabel(line);
  statusDot->setFixedSize(dotSide, dotSide);
  statusText = new QLabel(line);
  QFont font = statusText->font();
  font.setPixelSize(11);
  statusText->setFont(font);
  // The button is a descendant of this view, so the captured `this` is valid whenever it is
  // clicked.
  help = new HelpButton([this] { showStatusAlert(); }, line);
  // Equal stretches at both ends centre the line, and centre it again when the help button is
  // hidden.
  layout->addStretch(1);
  layout->addWidget(statusDot);
  layout->addWidget(statusText);
  layout->addWidget(help);
  layout->addStretch(1);
  return line;
}

void ServicesView::refresh() {
  refreshCells();
  refreshStatusLine();
}

void ServicesView::refreshCells() {
  const auto isBusy = [this](const HomebrewFormula& formula) {
    // Once the toggles object is gone, no service counts as busy.
    return toggles && toggles->isBusy(formula);
  };
  const QList<QList<ServicesViewModel::Cell>> rows = layoutModel.cells(manager.services(), isBusy);
  qsizetype count = 0;
  for (const auto& row : rows) {
    count += row.size();
  }
  // Comparing totals is enough to know that the widgets can be reused: the column count is fixed,
  // so 6 cells at four to a row always split into 4 and 2.
  if (count != views.size()) {
    // The number of services changed: new cells. The old ones go once the event that may be
    // running in one of them (a click) has returned.
    for (QWidget* row : rowWidgets) {
      row->hide();
      row->deleteLater();
    }
    rowWidgets.clear();
    views.clear();
    // takeAt() gives up ownership, so the item must be deleted here. Deleting a layout item does
    // not delete its widget, which is why the rows are disposed of separately above.
    while (QLayoutItem* item = rowsLayout->takeAt(0)) {
      delete item;
    }
    for (const auto& row : rows) {
      auto* rowWidget = new QWidget(this);
      rowWidget->setFixedHeight(ServicesViewModel::rowHeight);
      auto* rowLayout = new QHBoxLayout(rowWidget);
      rowLayout->setContentsMargins(0, 0, 0, 0);
      for (qsizetype column = 0; column < row.size(); ++column) {
        auto* view = new ServiceView(rowWidget);
        connect(view, &ServiceView::clicked, this, &ServicesView::clickedOn);
        rowLayout->addWidget(view, 0, Qt::AlignVCenter);
        views.append(view);
      }
      // Keeps a short last row packed towards the leading edge.
      rowLayout->addStretch(1);
      rowsLayout->addWidget(rowWidget, 0, Qt::AlignLeading);
      rowWidgets.append(rowWidget);
    }
    // Takes up the spare height when there are fewer rows than the fixed grid height allows for.
    rowsLayout->addStretch(1);
  }
  // `views` was filled in this same row-by-row order, so a running index pairs each cell with its
  // widget.
  qsizetype index = 0;
  for (const auto& row : rows) {
    for (const ServicesViewModel::Cell& cell : row) {
      views[index++]->display(cell);
    }
  }
}

void ServicesView::refreshStatusLine() {
  const ServicesViewModel::StatusLine line = ServicesViewModel::statusLine(manager);
  statusDot->setPixmap(StatusSymbols::dot(ViewColors::named(line.colourName), dotSide));
  statusText->setText(line.text);
  help->setVisible(line.showsHelp);
}

void ServicesView::clickedOn(const ServicesViewModel::Cell& cell) {
  switch (ServicesViewModel::clickFor(cell.control)) {
    case ServicesViewModel::Click::none:
      return;
    case ServicesViewModel::Click::showMissingAlert:
      // The lambda captures nothing, so it does not depend on this view still existing when it
      // runs.
      Jobs::onMainThread([] { showAlert(ServicesViewModel::missingAlertStem(), ".description"); });
      return;
    case ServicesViewModel::Click::toggle:
      break;
  }
  if (toggles) {
    toggles->toggle(cell.service.formula, toggle);
  }
}

void ServicesView::showStatusAlert() {
  // The stem is worked out at the click and copied into the lambda, so the alert matches the
  // status at that moment.
  const QString stem = ServicesViewModel::statusLine(manager).alertStem;
  Jobs::onMainThread([stem] { showAlert(stem, ".desc"); });
}

QString ServicesView::shownStatusText() const {
  return statusText->text();
}

bool ServicesView::showsHelpButton() const {
  // isHidden() looks at the button's own flag, so the answer holds even while the menu is closed,
  // when isVisible() would be false.
  return !help->isHidden();
}
