/*
 * Builds the rows of the domain list and keeps them in order. A search reads the source afresh,
 * filters it and applies the remembered sort; a new sort reorders the rows at hand without reading
 * the source. Row numbers are positions in the current rows, so they hold until the next search or
 * sort.
 */
#include "domain_list/domain_list.h"

#include "base/text/code_point_order.h"
#include "valet/valet.h"

#include <algorithm>

DomainList::DomainList(Source source) : source(std::move(source)) {
}

DomainList::Source DomainList::publishedDomains() {
  // Valet's lists are read when the function is called, so each search sees what is published at
  // that moment.
  return [] { return Domains{Valet::shared().sites(), Valet::shared().proxies()}; };
}

QStringList DomainList::searchWords(const QString& text) {
  return text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool DomainList::matches(const ValetListable& entry, const QStringList& words) {
  const QString name = entry.getListableName().toLower();
  // The words may stand anywhere and in any order: "lar blog" finds "blog-laravel". They must
  // already be in lower case, as searchWords returns them.
  return std::all_of(words.begin(), words.end(),
                     [&name](const QString& word) { return name.contains(word); });
}

void DomainList::searchFor(const QString& text) {
  searchText = text;
  const QStringList words = searchWords(text);
  const Domains domains = source();
  QList<DomainEntry> entries;
  entries.reserve(domains.sites.size() + domains.proxies.size());
  // Filtered while the list is built, so entries that do not match are never copied.
  for (const auto& site : domains.sites) {
    if (words.isEmpty() || matches(*site, words)) {
      entries.append(DomainEntry(site));
    }
  }
  for (const auto& proxy : domains.proxies) {
    if (words.isEmpty() || matches(*proxy, words)) {
      entries.append(DomainEntry(proxy));
    }
  }
  rows = std::move(entries);
  if (descriptor) {
    sort(rows, *descriptor);
  }
}

void DomainList::applySortDescriptor(const DomainSortDescriptor& value) {
  // Remembered so that later searches come out in the same order.
  descriptor = value;
  sort(rows, value);
}

namespace {

using TextKey = QString (ValetListable::*)() const;

std::optional<TextKey> textKey(const QString& key) {
  if (key == QLatin1String("Domain")) {
    return &ValetListable::getListableAbsolutePath;
  }
  if (key == QLatin1String("PHP")) {
    return &ValetListable::getListablePhpVersionTarget;
  }
  if (key == QLatin1String("Kind")) {
    return &ValetListable::getListableKind;
  }
  if (key == QLatin1String("Type")) {
    return &ValetListable::getListableType;
  }
  // For a missing or unknown key no comparison is made, though the ascending flag still turns the
  // list round in sort.
  return std::nullopt;
}

}  // namespace

void DomainList::sort(QList<DomainEntry>& entries, const DomainSortDescriptor& descriptor) {
  const QString key = descriptor.key.value_or(QString());
  if (key == QLatin1String("Secure")) {
    std::stable_sort(
        entries.begin(), entries.end(), [](const DomainEntry& a, const DomainEntry& b) {
          // Puts secured entries first; within each group the stable sort keeps the earlier order.
          return a.listable().getListableSecured() && !b.listable().getListableSecured();
        });
  } else if (const auto member = textKey(key)) {
    // Each key is read once per entry, not once per comparison.
    QList<std::pair<QString, DomainEntry>> keyed;
    keyed.reserve(entries.size());
    for (const DomainEntry& entry : entries) {
      keyed.append({(entry.listable().*(*member))(), entry});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return codePointLess(a.first, b.first); });
    for (qsizetype i = 0; i < keyed.size(); ++i) {
      // The entries moved into the keyed list return in their new order, replacing the ones still
      // in place.
      entries[i] = std::move(keyed[i].second);
    }
  }
  // The sorts above run from low to high, or secured first. A set ascending flag reverses the
  // whole result, including entries with equal keys: a, b1, b2 becomes b2, b1, a.
  if (descriptor.ascending) {
    std::reverse(entries.begin(), entries.end());
  }
}

std::optional<int> DomainList::selectDomain(const QString& name) {
  // Clearing the search first brings back entries a filter had hidden, so the name is looked for
  // among all domains. The first match in the current order wins when a site and a proxy share a
  // name.
  searchFor(QString());
  for (int row = 0; row < count(); ++row) {
    if (rows[row].listable().getListableName() == name) {
      return row;
    }
  }
  return std::nullopt;
}

std::optional<DomainEntry> DomainList::entry(int row) const {
  // A row of -1, as Qt gives for no selection, or one past the end answers with no entry.
  if (row < 0 || row >= count()) {
    return std::nullopt;
  }
  return rows[row];
}
