#pragma once

#include <QString>

// The object told about a global switch: the status menu, which implements it. The switch itself
// never calls it; the menu's own switch action tells it around the switch, on the main thread.
// PhpEnv holds it weakly, so a delegate that went away simply is not told.
class PhpSwitcherDelegate {
public:
  virtual ~PhpSwitcherDelegate() = default;

  // A switch begins.
  virtual void switchDidStart() = 0;
  // The switch to `version` has finished and the active installation has been read anew.
  virtual void switchDidComplete(const QString& version) = 0;
};
