#include "homebrew/homebrew_formula.h"

#include "homebrew/homebrew.h"
#include "homebrew/linked_php_formula.h"

HomebrewFormula HomebrewFormula::php() {
  if (Homebrew::fake) {
    return HomebrewFormula(QStringLiteral("php"), true);
  }
  return HomebrewFormula(ActiveLinkedPhpFormula::shared()->linkedPhpFormulaName(), true);
}
