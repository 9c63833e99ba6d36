#pragma once

#include "homebrew/homebrew_formula.h"

#include <QStringList>

#include <functional>

// Where the services model learns which formulae to track. Each source is asked afresh at every
// read of the list, possibly from a worker thread, so each must be safe to call from any thread.
struct ServiceFormulaSources {
  // The formula of the globally linked PHP, elevated.
  std::function<HomebrewFormula()> phpFormula;
  // Whether the nginx in the Homebrew prefix is the "nginx-full" formula.
  std::function<bool()> usesNginxFullFormula;
  // The user's own services from the configuration file, in its order.
  std::function<QStringList()> customServices;

  // What the application uses: the user's services from the shared preferences. The PHP formula
  // is the plain "php" formula and nginx is "nginx" until the active installation and the
  // Homebrew diagnostics answer those two questions.
  static ServiceFormulaSources application();
};
