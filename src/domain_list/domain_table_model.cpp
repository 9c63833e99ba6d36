/*
 * Presents the domain list to the table without keeping rows of its own: each request looks up the
 * entry and derives the cell's content from it. PHP cells depend on the linked version too and
 * take their own path; the other columns share one. Sorting and all other changes pass through
 * update(), which wraps them in a model reset.
 */
#include "domain_list/domain_table_model.h"

#include "base/log.h"
#include "base/text/localization.h"
#include "domain_list/domain_cell_content.h"
#include "domain_list/php_cell_content.h"

// The list is held by reference and must outlive the model.
DomainTableModel::DomainTableModel(DomainList& list, std::function<QString()> linkedVersion,
                                   QObject* parent)
    : QAbstractTableModel(parent), list(list), linkedVersion(std::move(linkedVersion)) {
}

// A table has no child rows, so a valid parent has none; the same goes for the columns below.
int DomainTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : list.count();
}

int DomainTableModel::columnCount(const QModelIndex& parent) const {
  // The last enumerator is not a column but their number, so new columns belong before it.
  return parent.isValid() ? 0 : Column::columns;
}

// A column outside the table, such as -1 for no sorting, gives an empty text, which sort() turns
// into a descriptor without a key.
QString DomainTableModel::sortKey(int column) {
  switch (column) {
    case tls:
      return QStringLiteral("Secure");
    case domain:
      return QStringLiteral("Domain");
    case environment:
      return QStringLiteral("PHP");
    case kind:
      return QStringLiteral("Kind");
    case type:
      return QStringLiteral("Type");
    default:
      return QString();
  }
}

namespace {

QVariant phpCellData(const DomainEntry& entry, const QString& linkedVersion, int role) {
  const auto site = entry.site();
  if (!site) {
    return {};  // a proxy's PHP cell shows nothing
  }
  const PhpCellContent php = PhpCellContent::forSite(*site, linkedVersion);
  switch (role) {
    case Qt::DisplayRole:
      return php.buttonTitle;
    case DomainTableModel::assetRole:
      return php.statusImage;
    case DomainTableModel::tintRole:
      return php.statusTint;
    case DomainTableModel::statusShownRole:
      return php.statusImageShown;
    case Qt::ToolTipRole:
      return php.statusTooltip;
    default:
      return {};
  }
}

// The PHP column does not come here. A role a column does not use gives an empty value, which
// leaves the cell to its defaults.
QVariant cellData(const DomainCellContent& content, int column, int role) {
  switch (column) {
    case DomainTableModel::tls:
      return role == DomainTableModel::tintRole ? QVariant(content.lockColour) : QVariant();
    case DomainTableModel::domain:
      if (role == Qt::DisplayRole) {
        return content.siteName;
      }
      return role == DomainTableModel::secondLineRole ? QVariant(content.pathName) : QVariant();
    case DomainTableModel::kind:
      if (role == DomainTableModel::assetRole) {
        return content.kindIcon;
      }
      return role == DomainTableModel::tintRole && content.kindTinted
                 ? QVariant(QStringLiteral("tertiaryLabelColor"))
                 : QVariant();
    case DomainTableModel::type:
      if (role == Qt::DisplayRole) {
        return content.driver;
      }
      return role == DomainTableModel::secondLineRole ? QVariant(content.phpVersion) : QVariant();
    default:
      return {};
  }
}

}  // namespace

// An invalid index or a row past the end gives an empty value instead of reaching into the list.
QVariant DomainTableModel::data(const QModelIndex& index, int role) const {
  const auto entry = index.isValid() ? list.entry(index.row()) : std::nullopt;
  if (!entry) {
    return {};
  }
  if (index.column() == environment) {
    return phpCellData(*entry, linkedVersion(), role);
  }
  return cellData(DomainCellContent::forEntry(*entry), index.column(), role);
}

QVariant DomainTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return {};
  }
  // The names are found by section number, so their order must match the Column enumeration.
  static const char* const keys[] = {"domain_list.columns.secure", "domain_list.columns.domain",
                                     "domain_list.columns.php", "domain_list.columns.kind",
                                     "domain_list.columns.type"};
  return section >= 0 && section < Column::columns ? localized(QString::fromLatin1(keys[section]))
                                                   : QVariant();
}

void DomainTableModel::sort(int column, Qt::SortOrder order) {
  const QString key = sortKey(column);
  Log::info(QStringLiteral("Applying sort descriptor for column: ") +
            (key.isEmpty() ? QStringLiteral("Unknown") : key));
  // The header's first click shows the comparator order (secured first, text from low to high),
  // which the domain list calls descending.
  update([&](DomainList& domains) {
    domains.applySortDescriptor(
        {key.isEmpty() ? std::nullopt : std::optional(key), order == Qt::DescendingOrder});
    // Applying the descriptor only reorders the rows at hand. Rebuilding them starts from the
    // source order again, so a sort without a key really undoes the one before, and the current
    // search is kept.
    domains.refresh();
  });
}

// The rows may change only between these two calls. `change` runs at once and must not call
// update() itself, since resets do not nest.
void DomainTableModel::update(const std::function<void(DomainList&)>& change) {
  beginResetModel();
  change(list);
  endResetModel();
}
