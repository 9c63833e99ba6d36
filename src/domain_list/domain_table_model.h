#pragma once

#include "domain_list/domain_list.h"

#include <QAbstractTableModel>

#include <functional>

// The table's view of the domain list: one row per entry, five columns. Every change of the rows
// resets the model at once, so the view never asks for a row that is gone.
class DomainTableModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum Column { tls, domain, environment, kind, type, columns };
  // The second line of the domain and type cells, and the asset names the cells draw.
  enum Role { secondLineRole = Qt::UserRole + 1, assetRole, tintRole, statusShownRole };

  // `linkedVersion` gives the globally linked PHP's major.minor text when a row is drawn.
  DomainTableModel(DomainList& list, std::function<QString()> linkedVersion,
                   QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // A header click: the column's sort key, descending first as the header shows it.
  void sort(int column, Qt::SortOrder order) override;

  // The sort key of a column, as the domain list knows them.
  static QString sortKey(int column);

  // Runs `change` on the list and resets the model around it.
  void update(const std::function<void(DomainList&)>& change);

private:
  DomainList& list;
  std::function<QString()> linkedVersion;
};
