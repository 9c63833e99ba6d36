#pragma once

#include "domain_list/busy_look.h"
#include "domain_list/domain_list.h"

#include <QWidget>

#include <functional>
#include <memory>

class DomainTableModel;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTableView;
class QToolButton;

// The window of Valet's sites and proxies: a search field, the reload and add buttons, the table
// and its spinner. It renders the domain list and forwards input; the rules live in DomainList,
// BusyLook and the models.
class DomainListWindow : public QWidget {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds searchDelay{150};

  explicit DomainListWindow(
      std::shared_ptr<DelayedCalls> calls = std::make_shared<TimerDelayedCalls>(),
      DomainList::Source source = DomainList::publishedDomains(), QWidget* parent = nullptr);
  ~DomainListWindow() override;

  DomainList& list() { return domains; }
  BusyLook& busyLook() { return busy; }
  QTableView* table() const { return tableView; }
  QLineEdit* searchField() const { return search; }
  QLabel* subtitle() const { return subtitleLabel; }

  // The window's own keys: add a site (Ctrl+N), reload the list (Ctrl+R) and go to the search
  // field (Ctrl+F).
  QAction* addSiteAction() const { return addSite; }
  QAction* reloadAction() const { return reload; }
  QAction* focusSearchAction() const { return focusSearch; }

  // Puts the keyboard focus in the search field, its text selected for typing over.
  void focusSearchField();

  // The entry of the selected row; nothing without a selection.
  std::optional<DomainEntry> selected() const;
  // The rows anew from Valet's published lists, under the current search and order.
  void refreshDomains();
  // Reads Valet's configuration and sites again under the busy look, then rebuilds the rows.
  void reloadDomains();
  // Valet's configuration read again and its sites scanned, unless a scan runs already. Blocks:
  // background jobs only.
  static void refreshValet();
  void selectRow(int row);
  // Clears the search and selects the first entry of that name.
  std::optional<int> selectDomain(const QString& name);

  // Builds the context menu of the entry selected now; null without a selection. The window
  // asks it on every right click, so a menu never acts on an entry of an earlier list.
  std::function<QMenu*(const DomainEntry&, QWidget* parent)> contextMenuBuilder;
  // The add button.
  std::function<void()> addRequested;

private:
  void scheduleSearch();
  void showContextMenu(const QPoint& position);
  void applyRows(const std::function<void(DomainList&)>& change);

  std::shared_ptr<DelayedCalls> calls;
  DomainList domains;
  QTableView* tableView;
  DomainTableModel* model;
  QLineEdit* search;
  QLabel* subtitleLabel;
  QToolButton* reloadButton;
  QToolButton* addButton;
  QProgressBar* spinner;
  QAction* addSite;
  QAction* reload;
  QAction* focusSearch;
  BusyLook busy;
  std::optional<DelayedCalls::Handle> pendingSearch;
};
