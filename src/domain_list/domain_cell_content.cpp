/*
 * Turns a site or proxy into the plain strings its table row shows. forEntry picks the kind and
 * supplies the default site's folder; forSite and forProxy then fill the same structure without
 * asking Valet for anything themselves.
 */
#include "domain_list/domain_cell_content.h"

#include "base/text/localization.h"
#include "valet/valet.h"

namespace {

QString lockColourFor(bool secured) {
  return secured ? QStringLiteral("IconColorGreen") : QStringLiteral("IconColorRed");
}

QString driverText(const ValetSite& site) {
  if (!site.driver) {
    return localized("driver.not_detected");
  }
  // The framework version is added just when the driver is Laravel and the dependency is listed: a
  // listed "^10.0" gives "Laravel (^10.0)". Otherwise the driver's name stands alone.
  const auto laravel =
      site.notableComposerDependencies.constFind(QStringLiteral("laravel/framework"));
  if (*site.driver == QLatin1String("Laravel") &&
      laravel != site.notableComposerDependencies.constEnd()) {
    return QStringLiteral("Laravel (") + laravel.value() + QStringLiteral(")");
  }
  return *site.driver;
}

}  // namespace

DomainCellContent DomainCellContent::forSite(const ValetSite& site,
                                             const std::optional<QString>& defaultSite) {
  DomainCellContent content;
  content.lockColour = lockColourFor(site.secured);
  content.siteName = site.name + QLatin1Char('.') + site.tld;
  content.pathName = site.absolutePathRelative();
  content.kindIcon = site.aliasPath ? QStringLiteral("IconLinked") : QStringLiteral("IconParked");
  // The default site is recognised by its full folder path, and its icon replaces the linked or
  // parked one chosen above.
  if (defaultSite && *defaultSite == site.absolutePath) {
    content.kindIcon = QStringLiteral("IconDefault");
  }
  content.kindTinted = true;
  content.driver = driverText(site);
  content.phpVersion = site.preferredPhpVersion == QLatin1String("???")
                           ? QStringLiteral("Any PHP")
                           : QStringLiteral("PHP ") + site.preferredPhpVersion;
  return content;
}

DomainCellContent DomainCellContent::forProxy(const ValetProxy& proxy) {
  DomainCellContent content;
  content.lockColour = lockColourFor(proxy.secured);
  content.siteName = proxy.domain + QLatin1Char('.') + proxy.tld;
  content.pathName = proxy.target;
  content.kindIcon = QStringLiteral("IconProxy");
  content.driver = QStringLiteral("Proxy");
  content.phpVersion = QStringLiteral("Active");
  return content;
}

DomainCellContent DomainCellContent::forEntry(const DomainEntry& entry) {
  // An entry holds either a proxy or a site, so past this branch the site is there to be
  // dereferenced.
  if (const auto proxy = entry.proxy()) {
    return forProxy(*proxy);
  }
  const auto config = Valet::shared().config();
  return forSite(*entry.site(), config ? config->defaultSite : std::nullopt);
}
