#pragma once

#include "base/jobs/active_instance.h"
#include "valet/domain_scanner.h"

// The scanner every scan of sites uses: the one that reads the disk, unless demonstration mode
// put its fixed list in place.
class ValetScanner : public ActiveInstance<DomainScanner, ValetScanner> {
public:
  static std::shared_ptr<DomainScanner> active() { return shared(); }
  static std::shared_ptr<DomainScanner> makeDefault();
};
