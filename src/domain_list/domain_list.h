#pragma once

#include "domain_list/domain_entry.h"
#include "valet/domain_scanner.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The order a column header asks for. `key` is one of "Secure", "Domain", "PHP", "Kind" and
// "Type"; any other key (or none) leaves the list unsorted. An ascending descriptor reverses the
// comparator order, as the table's header clicks expect.
struct DomainSortDescriptor {
  std::optional<QString> key;
  bool ascending = false;
};

// The rows of the domain list: Valet's sites then its proxies, filtered by the search text and
// ordered by the last sort descriptor. Main thread only; it reads Valet's published lists and
// never one a scan is writing.
class DomainList {
public:
  struct Domains {
    ValetSites sites;
    ValetProxies proxies;
  };
  using Source = std::function<Domains()>;

  // `source` gives the published sites and proxies; by default those of Valet::shared().
  explicit DomainList(Source source = publishedDomains());

  static Source publishedDomains();

  // Rebuilds the rows from the source, keeps those whose name holds every blank-separated word of
  // the text (case-insensitive) and orders them by the stored descriptor.
  void searchFor(const QString& text);
  // Stores the descriptor and orders the current rows by it.
  void applySortDescriptor(const DomainSortDescriptor& descriptor);
  // The rows anew from the source, under the current search and order.
  void refresh() { searchFor(searchText); }
  // Clears the search and answers the row of the first entry named exactly `name`, if any.
  std::optional<int> selectDomain(const QString& name);

  int count() const { return static_cast<int>(rows.size()); }
  // Nothing for a row past the end: the table may ask between a change and its reload.
  std::optional<DomainEntry> entry(int row) const;
  const QList<DomainEntry>& entries() const { return rows; }
  const QString& lastSearchedFor() const { return searchText; }
  const std::optional<DomainSortDescriptor>& sortDescriptor() const { return descriptor; }

  // The words of a search text: lower-cased, split at blanks only, empty pieces dropped.
  static QStringList searchWords(const QString& text);
  static bool matches(const ValetListable& entry, const QStringList& words);
  // Orders `entries` by the descriptor (stable), then reverses them when it is ascending.
  static void sort(QList<DomainEntry>& entries, const DomainSortDescriptor& descriptor);

private:
  Source source;
  QList<DomainEntry> rows;
  QString searchText;
  std::optional<DomainSortDescriptor> descriptor;
};
