#pragma once

#include "base/jobs/active_instance.h"
#include "base/process/command_protocol.h"

// The process-wide direct command runner: a RealCommand unless replaced.
class ActiveCommand : public ActiveInstance<CommandProtocol, ActiveCommand> {
public:
  static std::shared_ptr<CommandProtocol> makeDefault();
};
