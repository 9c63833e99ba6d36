#pragma once

#include "php/global_switch.h"

#include <QString>

#include <functional>
#include <memory>

class ActivePhpInstallation;

// What the switch flow asks of the application around it, each a plain function so the
// application wires its own parts in and tests record the calls. Every function is called on the
// main thread unless it says otherwise; an empty one does nothing, except where it says that the
// flow then uses the standard part.
struct PhpSwitchFlowSeams {
  // Reads the linked installation anew (short processes on the calling thread).
  std::function<std::shared_ptr<const ActivePhpInstallation>()> readActiveInstallation;
  // Ends the application, as the quit chosen in an alert. Empty: the orderly quit.
  std::function<void()> quit;

  // The global switch's machine steps. An empty performSwitch is InternalSwitcher's and an empty
  // restartWatchers moves the ini-file watchers; the linked installation is always read anew
  // through readActiveInstallation.
  GlobalSwitch::Steps switchSteps;
  // After a switch: the domain list reloads its data when its window was made, otherwise Valet's
  // configuration and sites are read anew. Blocks: called from a background job. Empty: nothing.
  std::function<void()> reloadDomainData;
  // Whether "valet --version" reports Composer platform issues. Blocks: called from a background
  // job. Empty: Valet's own check.
  std::function<bool()> hasPlatformIssues;
  // Shows the PHP-FPM alert when the linked version's PHP-FPM is not set up for Valet. Empty: the
  // active installation's own check.
  std::function<void()> checkPhpFpm;
  // Starts Composer's global update (ComposerWindow) and returns at once; false, with the
  // missing-Composer alert shown, when no Composer executable was found: then `done` is never
  // called. Empty: the standard ComposerWindow.
  std::function<bool(bool notify, std::function<void(bool succeeded)> done)> updateGlobalComposer;
  // The first-aid repair (ValetRepair); it switches back through `switchToPhpVersion`. Empty: the
  // standard repair.
  std::function<void(std::function<void(const QString& version)> switchToPhpVersion)> fixMyValet;
};
