// The domain list's search and sort of 5,000 entries against a plain std::stable_sort and filter
// of the same keys, and the table model's reset with 5,000 rows against 500, which should cost
// no more than ten times as much (less is better than linear). Both sides of each ratio are
// measured in turn, pair after pair, and the median of the pairs' ratios is reported, so the
// machine's load moves both alike.

#include "domain_list/domain_list.h"
#include "base/text/code_point_order.h"
#include "domain_list/domain_table_model.h"
#include "valet/demo/fake_valet_proxy.h"
#include "valet/demo/fake_valet_site.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

DomainList::Domains makeDomains(int count) {
  static const char* const drivers[] = {"Laravel", "WordPress", "Symfony", "Craft CMS"};
  DomainList::Domains domains;
  for (int i = 0; i < count; ++i) {
    const QString name =
        QStringLiteral("site-%1-%2").arg((i * 7919) % count).arg(i % 3 ? "shop" : "blog");
    domains.sites.append(std::make_shared<const FakeValetSite>(
        name, QStringLiteral("test"), i % 2 == 0, QStringLiteral("/Users/user/Sites/") + name,
        i % 3 == 0, i % 5 ? std::optional(QString::fromLatin1(drivers[i % 4])) : std::nullopt,
        QStringLiteral("^8.1")));
  }
  for (int i = 0; i < count / 20; ++i) {
    domains.proxies.append(std::make_shared<const FakeValetProxy>(
        QStringLiteral("proxy-%1").arg(i), QStringLiteral("test"),
        QStringLiteral("http://127.0.0.1:%1").arg(8000 + i), false));
  }
  return domains;
}

double secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double medianRatio(const std::function<void()>& measured, const std::function<void()>& floor,
                   int pairs) {
  std::vector<double> ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    const double a = secondsOf(measured);
    const double b = secondsOf(floor);
    ratios.push_back(a / b);
  }
  std::sort(ratios.begin(), ratios.end());
  return ratios[ratios.size() / 2];
}

void report(const char* what, double ratio, double atMost) {
  std::printf("%s: %.2f (target at most %.1f) %s\n", what, ratio, atMost,
              ratio <= atMost ? "PASS" : "MISS");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const DomainList::Domains domains = makeDomains(5000);
  const QString search = QStringLiteral("shop 1");

  DomainList list([&] { return domains; });
  const auto measured = [&] {
    list.searchFor(search);
    list.applySortDescriptor({QStringLiteral("Type"), false});
  };
  // The floor: the same entries filtered by the same words and ordered by the same key, with
  // nothing of the list around it.
  const auto floor = [&] {
    const QStringList words = DomainList::searchWords(search);
    std::vector<std::pair<QString, const ValetListable*>> rows;
    rows.reserve(domains.sites.size() + domains.proxies.size());
    const auto keep = [&](const ValetListable& entry) {
      const QString name = entry.getListableName().toLower();
      for (const QString& word : words) {
        if (!name.contains(word)) {
          return;
        }
      }
      rows.emplace_back(entry.getListableType(), &entry);
    };
    for (const auto& site : domains.sites) {
      keep(*site);
    }
    for (const auto& proxy : domains.proxies) {
      keep(*proxy);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return codePointLess(a.first, b.first); });
  };
  report("search and sort of 5,000 entries against a plain filter and stable sort",
         medianRatio(measured, floor, 41), 2.0);

  const DomainList::Domains small = makeDomains(500);
  DomainList largeList([&] { return domains; });
  DomainList smallList([&] { return small; });
  DomainTableModel largeModel(largeList, [] { return QStringLiteral("8.2"); });
  DomainTableModel smallModel(smallList, [] { return QStringLiteral("8.2"); });
  report("table model reset with 5,000 rows against 500",
         medianRatio([&] { largeModel.update([](DomainList& l) { l.refresh(); }); },
                     [&] { smallModel.update([](DomainList& l) { l.refresh(); }); }, 41),
         11.0);
  return 0;
}
