/*
 * Turns what lies on the disk into sites and proxies. resolveSites lists each configured folder
 * and hands every entry to resolveSite, which can also be called alone for a single path. Both go
 * through the active file system, whereas resolveProxies reads the real disk. An entry that cannot
 * be used is skipped, so one bad folder, link or file does not end the scan.
 */
#include "valet/valet_domain_scanner.h"

#include "base/files/active_file_system.h"
#include "base/files/real_file_system.h"
#include "base/files/regular_file.h"
#include "base/files/tilde_expansion.h"
#include "base/log.h"
#include "base/paths.h"
#include "valet/nginx_configuration_file.h"
#include "valet/valet.h"
#include "valet/valet_proxy.h"
#include "valet/valet_site.h"

#include <QDir>

#include <algorithm>

namespace {

// Trailing slashes are stepped over first: for "/srv/sites/blog/" `end` drops from 16 to 15, the
// last slash before it is at 10, and the 4 characters from 11 give "blog".
QString lastComponent(const QString& path) {
  qsizetype end = path.size();
  while (end > 0 && path.at(end - 1) == QLatin1Char('/')) {
    --end;
  }
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
  return path.mid(slash + 1, end - slash - 1);
}

// A relative destination is relative to the folder that holds the link, not to ours.
QString linkedFolder(const QString& linkPath, const QString& destination) {
  if (destination.startsWith(QLatin1Char('/'))) {
    return destination;
  }
  // For the link "/srv/sites/blog" with destination "../code/blog" the folder is "/srv/sites", and
  // cleaning the joined path gives "/srv/code/blog".
  const qsizetype slash = linkPath.lastIndexOf(QLatin1Char('/'));
  const QString folder = slash <= 0 ? QStringLiteral("/") : linkPath.left(slash);
  return QDir::cleanPath(folder + QLatin1Char('/') + destination);
}

void warnUnparsable(const QString& path) {
  Log::warning(QStringLiteral("Could not parse the site: ") + path + QStringLiteral(", skipping!"));
}

}  // namespace

ValetSites ValetDomainScanner::resolveSites(const QStringList& paths) {
  const auto fileSystem = ActiveFileSystem::shared();
  ValetSites sites;
  for (const QString& path : paths) {
    QStringList entries;
    try {
      entries = fileSystem->listDirectory(path);
    } catch (const std::exception&) {
      Log::warning(QStringLiteral("Could not list the sites in: `") + path +
                   QStringLiteral("`, skipping!"));
      continue;
    }
    for (const QString& entry : std::as_const(entries)) {
      if (auto site = resolveSite(path + QLatin1Char('/') + entry)) {
        sites.append(std::move(site));
      }
    }
  }
  return sites;
}

std::shared_ptr<const ValetSite> ValetDomainScanner::resolveSite(const QString& path) {
  // The domain comes from the configuration loaded at this moment, so it has to be loaded before a
  // scan; until then sites get "test".
  const auto config = Valet::shared().config();
  const QString tld = config ? config->tld : QStringLiteral("test");
  const auto fileSystem = ActiveFileSystem::shared();
  const QString name = lastComponent(path);
  if (name.isEmpty() || !fileSystem->pathExists(path)) {
    warnUnparsable(path);
    return nullptr;
  }
  try {
    // Asked before isDirectory, so a link to a folder becomes a linked site: "shop" pointing to
    // "/code/store" keeps the name "shop", takes "/code/store" as its folder and passes on the
    // link's own path.
    if (fileSystem->isSymlink(path)) {
      const QString folder = linkedFolder(path, fileSystem->symlinkDestination(path));
      return std::make_shared<const ValetSite>(name, tld, folder, path, true);
    }
    if (fileSystem->isDirectory(path)) {
      return std::make_shared<const ValetSite>(name, tld, path, std::nullopt, true);
    }
  } catch (const std::exception&) {
    // The entry went away between the tests, or its link cannot be read.
    warnUnparsable(path);
  }
  return nullptr;
}

ValetProxies ValetDomainScanner::resolveProxies(const QString& folder) {
  const QString home = Paths::homePath();
  // Straight from the disk, names that do not decode left out. Hidden files (".DS_Store") are
  // left out of the listing and never read.
  QStringList names;
  try {
    // A folder that cannot be listed gives an empty result without a log entry.
    names = RealFileSystem().listDirectory(expandTilde(folder, home));
  } catch (const std::exception&) {
    return {};
  }
  names.removeIf([](const QString& name) { return name.startsWith(QLatin1Char('.')); });
  // Makes the order of the proxies independent of the order in which the disk lists the files.
  std::sort(names.begin(), names.end());
  ValetProxies proxies;
  for (const QString& name : names) {
    const QString written = folder + QLatin1Char('/') + name;
    const QString path = expandTilde(written, home);
    // A link to a device or a named pipe here would never end or never answer.
    const auto bytes = RegularFile::readIfRegular(path, RegularFile::smallFileLimit);
    if (!bytes) {
      Log::warning(QStringLiteral("Could not read the nginx configuration file at: `") + written +
                   QLatin1Char('`'));
      continue;
    }
    const NginxConfigurationFile nginx(path, QString::fromUtf8(*bytes));
    // A readable file that forwards nowhere is no error, so it is passed over without a warning.
    if (!nginx.proxy()) {
      continue;
    }
    // Not const yet, because determineSecured still has to change it; once in the list it is
    // reachable only as a pointer to const.
    auto proxy = std::make_shared<ValetProxy>(nginx.domain(), nginx.tld(), *nginx.proxy(), false);
    proxy->determineSecured();
    proxies.append(std::move(proxy));
  }
  return proxies;
}
