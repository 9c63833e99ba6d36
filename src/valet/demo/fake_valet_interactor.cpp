/*
 * Acts out the Valet operations on lists in memory. Each operation sleeps on the calling thread,
 * then makes its change through Jobs::onMainThreadAndWait, so changes follow one another and are
 * done when the operation returns. Linking, unlinking and adding or removing a proxy edit the
 * demonstration scanner's lists alone. Securing and isolating change a clone of the entry, and
 * replace() swaps it in both there and in Valet::shared(). Entries are found by pointer, so
 * callers must pass the object that is in the list now, not an earlier one.
 */
#include "valet/demo/fake_valet_interactor.h"

#include "base/jobs/jobs.h"
#include "valet/active_site_php_versions.h"
#include "valet/demo/fake_domain_scanner.h"
#include "valet/demo/fake_valet_proxy.h"
#include "valet/demo/fake_valet_site.h"
#include "valet/valet.h"
#include "valet/valet_scanner.h"

#include <chrono>
#include <thread>

namespace {

// The demonstration scanner, when it is the one in place.
std::shared_ptr<FakeDomainScanner> demonstrationScanner() {
  // Null when another scanner is active; the operations then leave the scanner's lists alone.
  return std::dynamic_pointer_cast<FakeDomainScanner>(ValetScanner::active());
}

QString configuredTld() {
  const auto config = Valet::shared().config();
  // Without a configuration the domain is that of the built-in demonstration sites.
  return config ? config->tld : QStringLiteral("test");
}

// Works on its own copy of the list and keeps the position of the entry, so a swapped site does
// not move. indexOf() compares the shared pointers, not the contents: an equal clone of `previous`
// is not found, and the list comes back unchanged.
template <class Entry>
QList<std::shared_ptr<const Entry>> replaced(QList<std::shared_ptr<const Entry>> list,
                                             const std::shared_ptr<const Entry>& previous,
                                             const std::shared_ptr<const Entry>& updated) {
  const qsizetype index = list.indexOf(previous);
  if (index >= 0) {
    list[index] = updated;
  }
  return list;
}

}  // namespace

void FakeValetInteractor::pause() const {
  // A duration<double> counts seconds, so a delay of 0.5 sleeps for 500 ms. The operations call
  // this before they go to the main thread, so the wait is not spent there.
  std::this_thread::sleep_for(std::chrono::duration<double>(delayTime));
}

void FakeValetInteractor::linkFolder(const QString& path, const QString& name) {
  pause();
  // The closure captures by reference, which relies on this call waiting until it has run: `path`
  // and `name` must outlive it.
  Jobs::onMainThreadAndWait([&] {
    const auto scanner = demonstrationScanner();
    if (!scanner) {
      return;
    }
    ValetSites sites = scanner->sites();
    // The folder is not looked into: whatever it holds, the new site is an unsecured, linked
    // Laravel site that asks for "^8.1" and is not isolated.
    sites.append(std::make_shared<const FakeValetSite>(name, configuredTld(), false, path, true,
                                                       QStringLiteral("Laravel (^9.0)"),
                                                       QStringLiteral("^8.1")));
    scanner->setSites(std::move(sites));
  });
}

void FakeValetInteractor::unlinkSite(const Site& site) {
  pause();
  Jobs::onMainThreadAndWait([&] {
    if (const auto scanner = demonstrationScanner()) {
      ValetSites sites = scanner->sites();
      // Matches by pointer as well, so a site that has been replaced since the caller got it is
      // not removed.
      sites.removeAll(site);
      scanner->setSites(std::move(sites));
    }
  });
}

void FakeValetInteractor::createProxy(const QString& domain, const QString& target, bool) {
  pause();
  Jobs::onMainThreadAndWait([&] {
    if (const auto scanner = demonstrationScanner()) {
      ValetProxies proxies = scanner->proxies();
      proxies.append(
          std::make_shared<const FakeValetProxy>(domain, configuredTld(), target, false));
      scanner->setProxies(std::move(proxies));
    }
  });
}

void FakeValetInteractor::removeProxy(const Proxy& proxy) {
  pause();
  Jobs::onMainThreadAndWait([&] {
    if (const auto scanner = demonstrationScanner()) {
      ValetProxies proxies = scanner->proxies();
      proxies.removeAll(proxy);
      scanner->setProxies(std::move(proxies));
    }
  });
}

ValetInteractor::Site FakeValetInteractor::toggleSecureSite(const Site& site) {
  pause();
  // The given site is const and shared with the lists, so the change goes into a clone. The caller
  // gets that clone back and has to use it from then on, as the old pointer is no longer found.
  const auto updated = site->clone();
  updated->secured = !site->secured;
  replace(site, updated);
  return updated;
}

ValetInteractor::Proxy FakeValetInteractor::toggleSecureProxy(const Proxy& proxy) {
  pause();
  const auto updated = proxy->clone();
  updated->secured = !proxy->secured;
  replace(proxy, updated);
  return updated;
}

ValetInteractor::Site FakeValetInteractor::isolateSite(const Site& site, const QString& version) {
  pause();
  const auto updated = site->clone();
  updated->isolatedPhpVersion = ActiveSitePhpVersions::shared()->installation(version);
  // The clone carries over the verdict for the previous PHP version, so it is worked out again
  // once the new one is set and before the site is published.
  updated->evaluateCompatibility();
  replace(site, updated);
  return updated;
}

ValetInteractor::Site FakeValetInteractor::unisolateSite(const Site& site) {
  pause();
  const auto updated = site->clone();
  updated->isolatedPhpVersion = nullptr;
  // Without an isolated version the site is judged anew, in place of the verdict copied from the
  // isolated one.
  updated->evaluateCompatibility();
  replace(site, updated);
  return updated;
}

// Both lists change in one step on the main thread, so other code there does not see the old site
// in one and the new site in the other. The published list is updated even when the demonstration
// scanner is not active.
void FakeValetInteractor::replace(const Site& previous, const Site& updated) {
  Jobs::onMainThreadAndWait([&] {
    if (const auto scanner = demonstrationScanner()) {
      scanner->setSites(replaced(scanner->sites(), previous, updated));
    }
    Valet::shared().replaceSite(previous, updated);
  });
}

void FakeValetInteractor::replace(const Proxy& previous, const Proxy& updated) {
  Jobs::onMainThreadAndWait([&] {
    if (const auto scanner = demonstrationScanner()) {
      scanner->setProxies(replaced(scanner->proxies(), previous, updated));
    }
    Valet::shared().replaceProxy(previous, updated);
  });
}
