#pragma once

#include "homebrew/valet_formulae.h"

#include <QString>

// The Homebrew commands that restart and stop the services Valet needs: nginx (or nginx-full),
// the linked PHP's PHP-FPM and dnsmasq. The status menu, the Valet repair, the version switch,
// the presets and the Valet operations all restart through here, so that each command line is
// written once.
//
// Every command blocks until it has ended (background jobs only), and none of them looks at the
// command's output or exit status.
class ValetServiceCommands {
public:
  ValetServiceCommands() = delete;

  // "nginx-full" when the prefix's nginx comes from that formula, else "nginx".
  static QString nginxFormulaName();

  // Each works on the machine's formulae now, or on those given.
  static void restartNginx();
  static void restartNginx(const ValetFormulae& formulae);
  // The linked version's PHP-FPM, with sudo when its formula is elevated.
  static void restartPhpFpm();
  static void restartPhpFpm(const HomebrewFormula& php);
  static void restartDnsmasq();
  // dnsmasq, PHP-FPM and nginx, in that order.
  static void restartValetServices();
  static void restartValetServices(const ValetFormulae& formulae);
  // PHP-FPM, nginx and dnsmasq, in that order.
  static void stopValetServices();
  static void stopValetServices(const ValetFormulae& formulae);
};
