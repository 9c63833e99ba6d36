#pragma once

#include "base/jobs/shared_snapshot.h"
#include "valet/domain_scanner.h"

// The demonstration scanner: six made-up sites and one proxy, whatever the disk holds, so that
// the domain list can be shown without the user's set-up. It never reports a default site. The
// lists are published whole; the demonstration interactor replaces them as it links, unlinks,
// secures and isolates.
class FakeDomainScanner : public DomainScanner {
public:
  FakeDomainScanner();

  ValetSites sites() const { return *siteList.load(); }
  void setSites(ValetSites value);
  ValetProxies proxies() const { return *proxyList.load(); }
  void setProxies(ValetProxies value);

  ValetSites resolveSites(const QStringList& paths) override;
  std::shared_ptr<const ValetSite> resolveSite(const QString& path) override;
  ValetProxies resolveProxies(const QString& folder) override;

private:
  SharedSnapshot<const ValetSites> siteList;
  SharedSnapshot<const ValetProxies> proxyList;
};
