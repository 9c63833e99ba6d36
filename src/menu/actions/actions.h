#pragma once

#include "homebrew/valet_formulae.h"
#include "menu/actions/homebrew_permission_repair.h"

#include <QString>

#include <optional>

// The chores behind the status menu that change the system: restarting and stopping the Homebrew
// services Valet needs (ValetServiceCommands runs them), the phpinfo page, the Homebrew permission
// repair and revealing PHP's configuration in the file manager.
//
// Everything but the reveals blocks on commands: run it in background jobs. No command's output
// or exit status is looked at, except where stated.
class Actions {
public:
  Actions() = delete;

  // "php" for the version the plain php formula stands for, else "php@" and the version.
  static QString phpFormulaName(const QString& version);

  // Each service action works on the machine's formulae now, or on those given.
  static void restartNginx();
  static void restartNginx(const ValetFormulae& formulae);
  // The linked version's PHP-FPM.
  static void restartPhpFpm();
  static void restartPhpFpm(const ValetFormulae& formulae);
  static void restartDnsmasq();
  // PHP-FPM, nginx and dnsmasq, in that order.
  static void stopValetServices();
  static void stopValetServices(const ValetFormulae& formulae);

  // The phpinfo page of the linked PHP; its real path. When it could not be made, the error
  // alert is shown on the main thread and nothing is returned.
  static std::optional<QString> createPhpInfoPage();

  // Stops the Valet services and gives their Homebrew folders back to the user, as root, after
  // the desktop's administrator prompt. Throws HomebrewPermissionError when it did not complete,
  // also without a known login name (then nothing runs). Blocks for the whole prompt.
  static void fixHomebrewPermissions();
  // The same for the set-up given; none is an unknown login name.
  static void fixHomebrewPermissions(const std::optional<HomebrewPermissionRepair::Setup>& setup);

  // Show the item in the file manager; neither checks that it exists. Main thread.
  static void revealPhpConfigFolder();
  static void revealPhpIni(const QString& version);

  static QString phpConfigFolder();
  static QString phpIniPath(const QString& version);
};
