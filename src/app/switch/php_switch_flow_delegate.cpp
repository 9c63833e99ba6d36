/*
 * Passes the end of a switch on to its flow, or drops it when the flow is gone.
 */
#include "app/switch/php_switch_flow_delegate.h"

#include "app/switch/php_switch_flow.h"

#include <utility>

PhpSwitchFlowDelegate::PhpSwitchFlowDelegate(std::weak_ptr<PhpSwitchFlow*> flow)
    : flow(std::move(flow)) {
}

void PhpSwitchFlowDelegate::switchDidComplete(const QString& version) {
  if (const auto held = flow.lock()) {
    (*held)->switchDidComplete(version);
  }
}
