/*
 * Restarts the linked PHP's formula with one blocking Homebrew command, under sudo if the formula
 * is elevated.
 */
#include "homebrew/restart_php_fpm.h"

#include "base/process/shell_quote.h"
#include "homebrew/homebrew_formula.h"
#include "homebrew/run_brew.h"

void restartPhpFpmAndWait() {
  const HomebrewFormula formula = HomebrewFormula::php();
  runBrew(QStringLiteral("services restart ") + shellQuote(formula.name()), formula.elevated());
}
