/*
 * Ties the three formula sources to live lookups, so a later change of linked PHP, nginx variant
 * or preferences shows at the next call.
 */
#include "homebrew/service_formula_sources.h"

#include "base/settings/preferences.h"
#include "homebrew/homebrew_diagnostics.h"

ServiceFormulaSources ServiceFormulaSources::application() {
  return {
      [] { return HomebrewFormula::php(); },
      [] { return HomebrewDiagnostics::usesNginxFullFormula(); },
      [] {
        const auto custom = Preferences::shared().customPreferences();
        return custom && custom->services ? *custom->services : QStringList();
      },
  };
}
