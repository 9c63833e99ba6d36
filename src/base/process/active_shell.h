#pragma once

#include "base/jobs/active_instance.h"
#include "base/process/shell_protocol.h"

// The process-wide shell: a RealShell unless a test or the test configuration put another in place.
class ActiveShell : public ActiveInstance<ShellProtocol, ActiveShell> {
public:
  static std::shared_ptr<ShellProtocol> makeDefault();
};
