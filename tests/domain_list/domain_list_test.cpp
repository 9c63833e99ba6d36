/*
 * Checks how DomainList searches, sorts and looks up its entries, without a window. A source
 * function hands the list its sites and proxies, a search narrows them, a sort descriptor orders
 * them, and names() reads the result back in display order. Most expectations build on the six
 * entries of Fixture, so changing their order or flags changes the expected lists of several
 * tests.
 */
#include "domain_list/domain_list.h"

#include "valet/demo/fake_valet_proxy.h"
#include "valet/demo/fake_valet_site.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An empty path becomes "/Users/user/Sites/" plus the name, which makes sorting by path follow the
// names. All sites get the constraint "^8.1" and therefore tie when sorted by PHP version.
std::shared_ptr<const ValetSite> site(const QString& name, bool secured, bool linked,
                                      std::optional<QString> driver = std::nullopt,
                                      const QString& path = QString()) {
  return std::make_shared<FakeValetSite>(
      name, QStringLiteral("test"), secured,
      path.isEmpty() ? QStringLiteral("/Users/user/Sites/") + name : path, linked,
      std::move(driver), QStringLiteral("^8.1"), std::nullopt);
}

std::shared_ptr<const ValetProxy> proxy(const QString& domain, bool secured = false) {
  return std::make_shared<FakeValetProxy>(domain, QStringLiteral("test"),
                                          QStringLiteral("http://127.0.0.1:90"), secured);
}

QStringList names(const DomainList& list) {
  QStringList result;
  for (const DomainEntry& entry : list.entries()) {
    result.append(entry.listable().getListableName());
  }
  return result;
}

// The source captures this and returns a copy of domains at the time of the call, so a test can
// change domains and have refresh() pick it up. The list must stay declared after domains, and a
// copied Fixture would still read from the one it was copied from.
struct Fixture {
  DomainList::Domains domains{
      {site(QStringLiteral("shop-api"), true, false, QStringLiteral("Laravel")),
       site(QStringLiteral("blog"), false, true, std::nullopt),
       site(QStringLiteral("API-docs"), false, false, QStringLiteral("Symfony")),
       site(QStringLiteral("legacy shop"), true, true, QStringLiteral("WordPress"))},
      {proxy(QStringLiteral("mail")), proxy(QStringLiteral("shop-admin"), true)}};
  DomainList list{[this] { return domains; }};
};

// The text is split at spaces and a name must contain all the words, in any order and any case.
// "api  Shop" gives "api" and "shop": "shop-api" holds both, while "legacy shop" lacks the first
// and "API-docs" the second.
TEST(DomainListTest, SearchKeepsEntriesWhoseNameHoldsEveryWord) {
  struct Case {
    const char* text;
    QStringList expected;
  };
  const Case cases[] = {
      {"", {"shop-api", "blog", "API-docs", "legacy shop", "mail", "shop-admin"}},
      {"   ", {"shop-api", "blog", "API-docs", "legacy shop", "mail", "shop-admin"}},
      {"SHOP", {"shop-api", "legacy shop", "shop-admin"}},
      {"api  Shop", {"shop-api"}},
      {"shop api", {"shop-api"}},
      {"test", {}},     // the top-level domain is not part of the name
      {"Sites", {}},    // nor is the path
      {"laravel", {}},  // nor the project type
      {"y\tshop", {}},  // a tab stays inside the word
      {"legacy shop", {"legacy shop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Fixture fixture;
    fixture.list.searchFor(QString::fromUtf8(c.text));
    EXPECT_EQ(names(fixture.list), c.expected);
    // The text is handed back as typed, so three spaces stay three spaces even though they filter
    // nothing.
    EXPECT_EQ(fixture.list.lastSearchedFor(), QString::fromUtf8(c.text));
  }
}

// With ascending false the natural order applies: secured before unsecured, linked before parked
// before proxies. Ascending true turns the whole list round, ties included: by "Kind", "blog" and
// "legacy shop" lead in source order one way and close in reverse source order the other way. An
// unknown key such as "Colour" keeps the source order, and a missing key with ascending true still
// reverses it.
TEST(DomainListTest, SortOrdersByEveryKeyAndReversesWhenAscending) {
  struct Case {
    std::optional<QString> key;
    bool ascending;
    QStringList expected;
  };
  const Case cases[] = {
      {QStringLiteral("Secure"),
       false,
       {"shop-api", "legacy shop", "shop-admin", "blog", "API-docs", "mail"}},
      {QStringLiteral("Secure"),
       true,
       {"mail", "API-docs", "blog", "shop-admin", "legacy shop", "shop-api"}},
      // Paths compare by code point: upper case before lower case; proxies sort by their domain.
      {QStringLiteral("Domain"),
       false,
       {"API-docs", "blog", "legacy shop", "shop-api", "mail", "shop-admin"}},
      {QStringLiteral("Kind"),
       false,
       {"blog", "legacy shop", "shop-api", "API-docs", "mail", "shop-admin"}},
      {QStringLiteral("Kind"),
       true,
       {"shop-admin", "mail", "API-docs", "shop-api", "legacy shop", "blog"}},
      // A site without a type sorts as "ZZZ": after every named type, before the proxies.
      {QStringLiteral("Type"),
       false,
       {"shop-api", "API-docs", "legacy shop", "blog", "mail", "shop-admin"}},
      // Proxies have no PHP version, which sorts before every version.
      {QStringLiteral("PHP"),
       false,
       {"mail", "shop-admin", "shop-api", "blog", "API-docs", "legacy shop"}},
      {QStringLiteral("PHP"),
       true,
       {"legacy shop", "API-docs", "blog", "shop-api", "shop-admin", "mail"}},
      {QStringLiteral("Colour"),
       false,
       {"shop-api", "blog", "API-docs", "legacy shop", "mail", "shop-admin"}},
      {std::nullopt, true, {"shop-admin", "mail", "legacy shop", "API-docs", "blog", "shop-api"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.value_or(QStringLiteral("no key")).toStdString() +
                 (c.ascending ? " ascending" : " descending"));
    Fixture fixture;
    // The empty search keeps all six entries, so the result depends on the sort alone.
    fixture.list.searchFor(QString());
    fixture.list.applySortDescriptor({c.key, c.ascending});
    EXPECT_EQ(names(fixture.list), c.expected);
  }
}

TEST(DomainListTest, SortingKeepsTheSearchAndARebuildKeepsBoth) {
  Fixture fixture;
  fixture.list.searchFor(QStringLiteral("shop"));
  fixture.list.applySortDescriptor({QStringLiteral("Kind"), true});
  EXPECT_EQ(names(fixture.list), (QStringList{"shop-admin", "shop-api", "legacy shop"}));

  // The new site is linked like "legacy shop" and comes after it in the source. Natural order
  // would put it second of those two; the reversal puts it first, which gives the third row below.
  fixture.domains.sites.append(site(QStringLiteral("shopfront"), false, true));
  fixture.list.refresh();
  EXPECT_EQ(names(fixture.list),
            (QStringList{"shop-admin", "shop-api", "shopfront", "legacy shop"}));
}

TEST(DomainListTest, SortComparesCodePointsNotUtf16Units) {
  // U+1F600 is a surrogate pair in UTF-16 and sorts before U+FF21 by units, after it by code point.
  const QString emoji = QString::fromUcs4(U"\U0001F600");
  const QString fullwidth = QString::fromUcs4(U"\uFF21");
  DomainList::Domains domains{{site(QStringLiteral("e"), false, false, emoji),
                               site(QStringLiteral("f"), false, false, fullwidth),
                               site(QStringLiteral("a"), false, false, QStringLiteral("\u00e9"))},
                              {}};
  // Captures domains by reference, so domains has to outlive the list.
  DomainList list([&] { return domains; });
  list.searchFor(QString());
  list.applySortDescriptor({QStringLiteral("Type"), false});
  // By code point the order is U+00E9, U+FF21, U+1F600. By UTF-16 units the emoji starts with
  // 0xD83D, below 0xFF21, and the result would be "a", "e", "f".
  EXPECT_EQ(names(list), (QStringList{"a", "f", "e"}));
}

TEST(DomainListTest, SelectDomainClearsTheSearchAndFindsTheFirstExactName) {
  Fixture fixture;
  fixture.domains.proxies.append(proxy(QStringLiteral("blog")));
  // Reversed kind order puts the proxies first and, among them, the last one appended: "blog",
  // "shop-admin", "mail". That is why the rows found below are 0 and 1.
  fixture.list.applySortDescriptor({QStringLiteral("Kind"), true});
  fixture.list.searchFor(QStringLiteral("mail"));

  // Two entries are named "blog": the first in display order wins, here the proxy.
  EXPECT_EQ(fixture.list.selectDomain(QStringLiteral("blog")), 0);
  EXPECT_TRUE(fixture.list.entry(0)->proxy());
  EXPECT_EQ(fixture.list.lastSearchedFor(), QString());
  // Four sites and three proxies: the search for "mail" is gone, not just widened to the selected
  // name.
  EXPECT_EQ(fixture.list.count(), 7);
  EXPECT_EQ(fixture.list.selectDomain(QStringLiteral("shop-admin")), 1);
  EXPECT_EQ(fixture.list.selectDomain(QStringLiteral("Blog")), std::nullopt);
  EXPECT_EQ(fixture.list.selectDomain(QStringLiteral("nowhere")), std::nullopt);
}

// Valid rows run from 0 to 5 here. Both count(), which is 6, and -1 give nullopt instead of
// failing. Unsorted, the sites take rows 0 to 3, so row 4 is the proxy "mail".
TEST(DomainListTest, ARowPastTheEndIsAnsweredEmpty) {
  Fixture fixture;
  fixture.list.searchFor(QString());
  EXPECT_TRUE(fixture.list.entry(0).has_value());
  EXPECT_EQ(fixture.list.entry(fixture.list.count()), std::nullopt);
  EXPECT_EQ(fixture.list.entry(-1), std::nullopt);
  EXPECT_TRUE(fixture.list.entry(4)->proxy());
  EXPECT_FALSE(fixture.list.entry(4)->site());
}

}  // namespace
