/*
 * Creates the default RealCommand here, so the header needs only CommandProtocol.
 */
#include "base/process/active_command.h"

#include "base/process/real_command.h"

std::shared_ptr<CommandProtocol> ActiveCommand::makeDefault() {
  return std::make_shared<RealCommand>();
}
