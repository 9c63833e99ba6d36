/*
 * Supplies the application's answers as callbacks; the custom services are read afresh on each
 * call, empty when none are set.
 */
#include "valet/service_formula_sources.h"

#include "base/preferences.h"

ServiceFormulaSources ServiceFormulaSources::application() {
  return {
      [] { return HomebrewFormula::php(); },
      [] { return false; },
      [] {
        const auto custom = Preferences::shared().customPreferences();
        return custom && custom->services ? *custom->services : QStringList();
      },
  };
}
