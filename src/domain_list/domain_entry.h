#pragma once

#include "valet/valet_proxy.h"
#include "valet/valet_site.h"

#include <memory>
#include <variant>

// One row of the domain list: a published site or proxy. The list holds the immutable objects the
// scan published, so a row never changes under the table; an operation publishes a changed copy
// and the list is rebuilt from it.
class DomainEntry {
public:
  DomainEntry(std::shared_ptr<const ValetSite> site) : value(std::move(site)) {}
  DomainEntry(std::shared_ptr<const ValetProxy> proxy) : value(std::move(proxy)) {}

  const ValetListable& listable() const {
    if (const auto* site = std::get_if<0>(&value)) {
      return **site;
    }
    return *std::get<1>(value);
  }
  std::shared_ptr<const ValetSite> site() const {
    const auto* site = std::get_if<0>(&value);
    return site ? *site : nullptr;
  }
  std::shared_ptr<const ValetProxy> proxy() const {
    const auto* proxy = std::get_if<1>(&value);
    return proxy ? *proxy : nullptr;
  }

  bool operator==(const DomainEntry& other) const { return value == other.value; }

private:
  std::variant<std::shared_ptr<const ValetSite>, std::shared_ptr<const ValetProxy>> value;
};
