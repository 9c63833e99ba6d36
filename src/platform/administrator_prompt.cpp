/*
 * Settles the default prompt when the program is built, so no platform test happens while it runs.
 */
#include "platform/administrator_prompt.h"

#include "platform/apple_script_administrator_prompt.h"
#include "platform/pkexec_administrator_prompt.h"

std::shared_ptr<AdministratorPrompt> ActiveAdministratorPrompt::makeDefault() {
#if defined(Q_OS_MACOS)
  return std::make_shared<AppleScriptAdministratorPrompt>();
#else
  return std::make_shared<PkexecAdministratorPrompt>();
#endif
}
