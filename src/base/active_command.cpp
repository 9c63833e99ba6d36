/*
 * Makes a new RealCommand on each call and hands it out as the CommandProtocol interface.
 */
#include "base/active_command.h"

#include "base/real_command.h"

std::shared_ptr<CommandProtocol> ActiveCommand::makeDefault() {
  return std::make_shared<RealCommand>();
}
