#include "homebrew/valet_formulae.h"

#include "homebrew/homebrew_diagnostics.h"

ValetFormulae ValetFormulae::current() {
  return {HomebrewFormula::php(), HomebrewDiagnostics::usesNginxFullFormula()
                                      ? QStringLiteral("nginx-full")
                                      : QStringLiteral("nginx")};
}
