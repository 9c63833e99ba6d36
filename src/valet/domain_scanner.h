#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class ValetProxy;
class ValetSite;

using ValetSites = QList<std::shared_ptr<const ValetSite>>;
using ValetProxies = QList<std::shared_ptr<const ValetProxy>>;

// Turns Valet's folders into sites and its Nginx files into proxies. Each operation blocks on the
// disk and runs on the thread of the scan that calls it.
class DomainScanner {
public:
  virtual ~DomainScanner() = default;

  // The sites of every entry of the folders, folder after folder, unsorted.
  virtual ValetSites resolveSites(const QStringList& paths) = 0;
  // The site of one folder or link; null when there is none.
  virtual std::shared_ptr<const ValetSite> resolveSite(const QString& path) = 0;
  // The proxies of the Nginx files in the folder.
  virtual ValetProxies resolveProxies(const QString& folder) = 0;
};
