#pragma once

#include <QString>

// The global switch of the linked PHP version. Its one implementation is InternalSwitcher; the
// status menu depends on this interface only, so its tests can put a recording switch in place.
class PhpSwitcher {
public:
  virtual ~PhpSwitcher() = default;

  // Makes `version` (major.minor) the linked version and the one Valet serves. Never judges the
  // commands it runs: the caller reads the linked version back afterwards. Blocks until every
  // command has ended: background jobs only, never the main thread.
  virtual void performSwitch(const QString& version) = 0;
};
