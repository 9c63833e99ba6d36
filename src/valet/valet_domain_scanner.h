#pragma once

#include "valet/domain_scanner.h"

// The scanner of the disk: the entries of Valet's configured folders (folders are parked sites,
// symbolic links linked ones) and the files of its Nginx folder that forward to another address.
class ValetDomainScanner : public DomainScanner {
public:
  ValetSites resolveSites(const QStringList& paths) override;
  // A missing entry or a link that cannot be read is logged and gives no site; a plain file gives
  // none without a word. A relative link is followed from the link's own folder.
  std::shared_ptr<const ValetSite> resolveSite(const QString& path) override;
  ValetProxies resolveProxies(const QString& folder) override;
};
