#include "homebrew/valet_formulae.h"

#include "homebrew/valet_service_commands.h"

ValetFormulae ValetFormulae::current() {
  return {HomebrewFormula::php(), ValetServiceCommands::nginxFormulaName()};
}
