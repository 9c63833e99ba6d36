/*
 * Serves the demonstration lists from two snapshots, which the constructor fills and the setters
 * replace whole. The resolve operations ignore their arguments and hand out the current lists, so
 * a rescan keeps whatever was changed since the start. A change is made by copying a list, editing
 * the copy and setting it; two such sequences running at once would lose one of the changes, which
 * is why FakeValetInteractor runs its own on the main thread.
 */
#include "valet/demo/fake_domain_scanner.h"

#include "valet/demo/fake_valet_proxy.h"
#include "valet/demo/fake_valet_site.h"

namespace {

// Building these sites asks ActiveSitePhpVersions::shared() for the active version, so PHP facts
// put in place by a test have to be there before the scanner is made. The last three sites are
// isolated on 7.4, the others follow the active PHP.
ValetSites demonstrationSites() {
  const QString test = QStringLiteral("test");
  const QString laravel9 = QStringLiteral("Laravel (^9.0)");
  const QString php81 = QStringLiteral("^8.1");
  const QString php74 = QStringLiteral("^7.4");
  const QString v74 = QStringLiteral("7.4");
  return {
      std::make_shared<const FakeValetSite>(QStringLiteral("laravel"), test, true,
                                            QStringLiteral("~/Code/laravel/framework"), true,
                                            laravel9, php81),
      std::make_shared<const FakeValetSite>(QStringLiteral("tailwind"), test, true,
                                            QStringLiteral("~/Code/tailwind/site"), true, laravel9,
                                            QStringLiteral("8.0")),
      std::make_shared<const FakeValetSite>(QStringLiteral("forge"), test, true,
                                            QStringLiteral("~/Code/laravel/forge"), true, laravel9,
                                            php81),
      std::make_shared<const FakeValetSite>(QStringLiteral("concord"), test, false,
                                            QStringLiteral("~/Code/concord"), true,
                                            QStringLiteral("Laravel (^8.0)"), php74, v74),
      std::make_shared<const FakeValetSite>(QStringLiteral("drupal"), test, false,
                                            QStringLiteral("~/Sites/drupal"), false,
                                            QStringLiteral("Drupal"), php74, v74),
      std::make_shared<const FakeValetSite>(QStringLiteral("wordpress"), test, false,
                                            QStringLiteral("~/Sites/wordpress"), false,
                                            QStringLiteral("WordPress"), php74, v74),
  };
}

}  // namespace

// Both snapshots hold a list from here on, and the setters store another one, so sites() and
// proxies() can dereference load() without a null test.
FakeDomainScanner::FakeDomainScanner()
    : siteList(std::make_shared<const ValetSites>(demonstrationSites())),
      proxyList(
          std::make_shared<const ValetProxies>(ValetProxies{std::make_shared<const FakeValetProxy>(
              QStringLiteral("mailgun"), QStringLiteral("test"),
              QStringLiteral("http://127.0.0.1:9999"), false)})) {
}

void FakeDomainScanner::setSites(ValetSites value) {
  // A new list is stored instead of the old one being edited, so a reader that has loaded the old
  // one can finish with it unchanged.
  siteList.store(std::make_shared<const ValetSites>(std::move(value)));
}

void FakeDomainScanner::setProxies(ValetProxies value) {
  proxyList.store(std::make_shared<const ValetProxies>(std::move(value)));
}

ValetSites FakeDomainScanner::resolveSites(const QStringList&) {
  return sites();
}

// Null for every path, even that of a site in the list.
std::shared_ptr<const ValetSite> FakeDomainScanner::resolveSite(const QString&) {
  return nullptr;
}

ValetProxies FakeDomainScanner::resolveProxies(const QString&) {
  return proxies();
}
