#pragma once

#include "valet/valet_site.h"

// A demonstration site: its facts are given, none is read from the disk.
class FakeValetSite : public ValetSite {
public:
  // An empty constraint has no source; any other came from "require". A given isolated version
  // is made an installation of its own.
  FakeValetSite(const QString& name, const QString& tld, bool secured, const QString& path,
                bool linked, const std::optional<QString>& driver, const QString& constraint,
                const std::optional<QString>& isolatedVersion = std::nullopt);

  std::shared_ptr<ValetSite> clone() const override {
    return std::make_shared<FakeValetSite>(*this);
  }
};
