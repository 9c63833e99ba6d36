#pragma once

#include "homebrew/homebrew_formula.h"

#include <QString>

// The formulae of the three services Valet needs, as the service actions name them: the linked
// PHP's (elevated), nginx or nginx-full, and dnsmasq, the last two always run with sudo.
struct ValetFormulae {
  HomebrewFormula php;
  QString nginx;

  static inline const QString dnsmasq = QStringLiteral("dnsmasq");

  // The machine's now: the active installation's formula and the Homebrew diagnostics' nginx.
  static ValetFormulae current();
};
