#pragma once

#include "php/php_switcher_delegate.h"

#include <memory>

class PhpSwitchFlow;

// The switch flow as the switch road's delegate. The road may still hold it when the flow has
// gone (it locks the environment's weak reference on a worker), so it forwards only to a flow
// that still exists. Main thread.
class PhpSwitchFlowDelegate : public PhpSwitcherDelegate {
public:
  explicit PhpSwitchFlowDelegate(std::weak_ptr<PhpSwitchFlow*> flow);

  // The busy form is set by whoever starts the switch.
  void switchDidStart() override {}
  void switchDidComplete(const QString& version) override;

private:
  const std::weak_ptr<PhpSwitchFlow*> flow;
};
