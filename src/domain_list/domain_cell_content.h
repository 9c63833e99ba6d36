#pragma once

#include "domain_list/domain_entry.h"

#include <QString>

#include <optional>

// What the lock, name, kind and type cells of one row show, worked out without a widget. Colours
// and icons are named after the application's assets; the widget maps the names to pixels.
struct DomainCellContent {
  QString lockColour;       // "IconColorGreen" when secured, "IconColorRed" when not
  QString siteName;         // name or domain, ".", top-level domain
  QString pathName;         // a site's folder with "~" for the home folder; a proxy's target
  QString kindIcon;         // "IconLinked", "IconParked", "IconDefault" or "IconProxy"
  bool kindTinted = false;  // sites show their kind icon in the tertiary label colour
  QString driver;
  QString phpVersion;

  // `defaultSite` is the folder of Valet's default site, when the configuration names one.
  static DomainCellContent forSite(const ValetSite& site,
                                   const std::optional<QString>& defaultSite);
  static DomainCellContent forProxy(const ValetProxy& proxy);
  // For either kind of entry, with the default site read from Valet's loaded configuration.
  static DomainCellContent forEntry(const DomainEntry& entry);
};
