/*
 * Builds the table, toolbar and shortcuts of the domain list and turns input into changes of its
 * rows. Every change of the rows runs through applyRows(), which lets the table model reset itself
 * around it, so the table and the list stay in step. Reading Valet again is a separate, slower
 * path: it goes through the busy look, which dims the table, and rebuilds the rows when it is
 * done. Since a reset drops the selection, code that selects a row does so after the change.
 */
#include "domain_list/domain_list_window.h"

#include "base/log.h"
#include "base/text/localization.h"
#include "domain_list/domain_cell_delegate.h"
#include "domain_list/domain_table_model.h"
#include "php/active_php_installation.h"
#include "php/php_env.h"
#include "valet/valet.h"

#include <QAction>
#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Handed to the model as a function, so the PHP cells ask for the linked version when they are
// drawn and follow a global switch.
QString linkedVersionText() {
  const auto install = PhpEnv::shared().currentInstall();
  return install && install->version() ? install->version()->shortText() : QStringLiteral("???");
}

}  // namespace

// The initialisers follow the declaration order and depend on it: the model keeps a reference to
// `domains`, and the busy look shares `calls`, so both must already be set. The widgets the busy
// look changes exist before it as well.
DomainListWindow::DomainListWindow(std::shared_ptr<DelayedCalls> delayedCalls,
                                   DomainList::Source source, QWidget* parent)
    : QWidget(parent, Qt::Window),
      calls(std::move(delayedCalls)),
      domains(std::move(source)),
      tableView(new QTableView(this)),
      model(new DomainTableModel(domains, linkedVersionText, this)),
      search(new QLineEdit(this)),
      subtitleLabel(new QLabel(localized(QStringLiteral("domain_list.subtitle")), this)),
      reloadButton(new QToolButton(this)),
      addButton(new QToolButton(this)),
      spinner(new QProgressBar(this)),
      addSite(new QAction(localized(QStringLiteral("domain_list.add")), this)),
      reload(new QAction(localized(QStringLiteral("domain_list.reload")), this)),
      focusSearch(new QAction(localized(QStringLiteral("domain_list.search")), this)),
      busy(BusyLook::View{[this](bool dimmed) {
                            // Installing an effect deletes the one before it, so a new one is made
                            // on each change. The table is also disabled while dimmed, which keeps
                            // clicks off rows that are about to be replaced.
                            auto* effect = new QGraphicsOpacityEffect(tableView);
                            effect->setOpacity(dimmed ? 0.3 : 1.0);
                            tableView->setGraphicsEffect(effect);
                            tableView->setEnabled(!dimmed);
                          },
                          [this](bool spinning) { spinner->setVisible(spinning); }},
           calls) {
  setObjectName(QStringLiteral("domainListWindow"));
  setWindowTitle(localized(QStringLiteral("domain_list.title")));
  setMinimumSize(550, 200);
  resize(860, 420);

  search->setPlaceholderText(localized(QStringLiteral("domain_list.search")));
  search->setClearButtonEnabled(true);
  reloadButton->setText(localized(QStringLiteral("domain_list.reload")));
  addButton->setText(localized(QStringLiteral("domain_list.add")));
  // A range from 0 to 0 makes the bar run without showing progress, as the length of a scan is not
  // known.
  spinner->setRange(0, 0);
  spinner->setMaximumWidth(80);
  spinner->setVisible(false);
  // The window has no title bar line of its own for the subtitle: it leads the toolbar instead.
  subtitleLabel->setObjectName(QStringLiteral("subtitle"));
  QPalette secondary = subtitleLabel->palette();
  secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
  subtitleLabel->setPalette(secondary);

  tableView->setModel(model);
  tableView->setSortingEnabled(true);
  tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
  tableView->setSelectionMode(QAbstractItemView::SingleSelection);
  tableView->setContextMenuPolicy(Qt::CustomContextMenu);
  tableView->verticalHeader()->hide();
  tableView->horizontalHeader()->setStretchLastSection(true);
  tableView->horizontalHeader()->setSortIndicatorShown(true);
  // Section -1 stands for no column. The model finds no sort key for it, so the list starts in the
  // order of its source until a header is clicked.
  tableView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  tableView->setWordWrap(false);
  tableView->setItemDelegate(new DomainCellDelegate(tableView));
  tableView->verticalHeader()->setDefaultSectionSize(DomainCellDelegate::rowHeight);
  tableView->setShowGrid(false);
  tableView->setAlternatingRowColors(true);
  // The type column gets no width here because the last section takes the space that is left.
  tableView->horizontalHeader()->resizeSection(DomainTableModel::tls, 44);
  tableView->horizontalHeader()->resizeSection(DomainTableModel::domain, 300);
  tableView->horizontalHeader()->resizeSection(DomainTableModel::environment, 110);
  tableView->horizontalHeader()->resizeSection(DomainTableModel::kind, 56);

  auto* toolbar = new QHBoxLayout;
  toolbar->addWidget(subtitleLabel);
  toolbar->addSpacing(8);
  toolbar->addWidget(reloadButton);
  toolbar->addWidget(addButton);
  toolbar->addStretch();
  toolbar->addWidget(spinner);
  toolbar->addWidget(search, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(toolbar);
  layout->addWidget(tableView);

  // Only what the user types searches; clearing the field from code after a link does not.
  connect(search, &QLineEdit::textEdited, this, [this] { scheduleSearch(); });
  // The buttons trigger the actions rather than calling the methods, so a click and its shortcut
  // take the same path.
  connect(reloadButton, &QToolButton::clicked, reload, &QAction::trigger);
  connect(addButton, &QToolButton::clicked, addSite, &QAction::trigger);
  addSite->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  reload->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  focusSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  // A shortcut works only once its action belongs to a widget, so the actions are added to the
  // window itself.
  addActions({addSite, reload, focusSearch});
  // The callback is set after construction, so it is looked up on each trigger and may be empty.
  connect(addSite, &QAction::triggered, this, [this] {
    if (addRequested) {
      addRequested();
    }
  });
  connect(reload, &QAction::triggered, this, [this] { reloadDomains(); });
  connect(focusSearch, &QAction::triggered, this, [this] { focusSearchField(); });
  connect(tableView, &QTableView::customContextMenuRequested, this,
          [this](const QPoint& position) { showContextMenu(position); });

  // Typing goes to the search as soon as the window opens.
  search->setFocus(Qt::OtherFocusReason);

  // Only sites count: with proxies alone the first display reads Valet again as well.
  refreshDomains();
  if (std::none_of(domains.entries().begin(), domains.entries().end(),
                   [](const DomainEntry& entry) { return entry.site() != nullptr; })) {
    reloadDomains();
  }
}

DomainListWindow::~DomainListWindow() {
  Log::performance(QStringLiteral("deinit: DomainListWindow.deinit"));
}

void DomainListWindow::focusSearchField() {
  search->setFocus(Qt::ShortcutFocusReason);
  search->selectAll();
}

void DomainListWindow::applyRows(const std::function<void(DomainList&)>& change) {
  model->update(change);
}

// Each keystroke cancels the waiting search and starts the delay again. With 150 ms, keys at 0,
// 100 and 200 ms lead to one search at 350 ms.
void DomainListWindow::scheduleSearch() {
  if (pendingSearch) {
    calls->cancel(*pendingSearch);
  }
  pendingSearch = calls->callAfter(searchDelay, [this] {
    // The handle is dropped first, as this call has already fired and must not be cancelled later.
    // The text is read now, so the search uses what the field holds at this moment.
    pendingSearch.reset();
    const QString text = search->text();
    applyRows([&text](DomainList& list) { list.searchFor(text); });
  });
}

// Single selection of whole rows gives at most one row here. The entry is a copy, so it stays
// valid when the rows are rebuilt.
std::optional<DomainEntry> DomainListWindow::selected() const {
  const QModelIndexList rows = tableView->selectionModel()->selectedRows();
  return rows.isEmpty() ? std::nullopt : domains.entry(rows.first().row());
}

void DomainListWindow::refreshDomains() {
  applyRows([](DomainList& list) { list.refresh(); });
}

// Touches no member of the window, which is what allows it to run off the main thread. The
// configuration is loaded even when a scan is running; only the second scan is skipped.
void DomainListWindow::refreshValet() {
  Valet::shared().loadConfiguration();
  if (!Valet::shared().isBusy()) {
    Valet::shared().reloadSites();
  }
}

// The scan comes first and the rows are rebuilt in the follow-up step, which reads the lists the
// scan has published.
void DomainListWindow::reloadDomains() {
  busy.run(refreshValet, [this] { refreshDomains(); });
}

void DomainListWindow::selectRow(int row) {
  tableView->selectRow(row);
  tableView->scrollTo(model->index(row, 0));
}

// The change runs before applyRows() returns, so `row` is already set below. The row is selected
// only after the model's reset, which would clear an earlier selection. Without a match the search
// is still cleared and nothing is selected.
std::optional<int> DomainListWindow::selectDomain(const QString& name) {
  std::optional<int> row;
  applyRows([&](DomainList& list) { row = list.selectDomain(name); });
  if (row) {
    selectRow(*row);
  }
  return row;
}

// The position is relative to the table's viewport, which is why it can be used for the lookup as
// it is and is mapped through the viewport for the menu. A click below the last row keeps the
// current selection, and the menu is then for that row.
void DomainListWindow::showContextMenu(const QPoint& position) {
  const QModelIndex index = tableView->indexAt(position);
  if (index.isValid()) {
    tableView->selectRow(index.row());
  }
  const auto entry = selected();
  if (!entry || !contextMenuBuilder) {
    return;
  }
  QMenu* menu = contextMenuBuilder(*entry, this);
  if (!menu) {
    return;
  }
  // popup() returns at once, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(tableView->viewport()->mapToGlobal(position));
}
