/*
 * Builds the default RealShell from the platform's command shell and a login shell probe made on
 * each call.
 */
#include "base/process/active_shell.h"

#include "base/platform_dialect.h"
#include "base/process/real_shell.h"

std::shared_ptr<ShellProtocol> ActiveShell::makeDefault() {
  return std::make_shared<RealShell>(PlatformDialect::commandShell(),
                                     RealShell::probeLoginShellPath());
}
