#pragma once

#include "base/jobs/active_instance.h"

#include <QString>

// How the engine asks for a switch of the PHP version from outside the menu (a URL, the usage
// counters' switch back, the domain list). The status menu's switch flow answers once the menu
// exists; until then, and in engine tests, the default does nothing.
class PhpSwitchProtocol {
public:
  virtual ~PhpSwitchProtocol() = default;

  // Switches globally to `version` (major.minor) when it is available; otherwise shows the alert
  // that it is not. Returns at once; any thread.
  virtual void switchIfAvailable(const QString& version) = 0;
};

// The engine without a status menu: no switch is run from here.
class DetachedPhpSwitch : public PhpSwitchProtocol {
public:
  void switchIfAvailable(const QString&) override {}
};

class ActivePhpSwitch : public ActiveInstance<PhpSwitchProtocol, ActivePhpSwitch> {
public:
  static std::shared_ptr<PhpSwitchProtocol> makeDefault() {
    return std::make_shared<DetachedPhpSwitch>();
  }
};
