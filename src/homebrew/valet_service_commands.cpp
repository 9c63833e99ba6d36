#include "homebrew/valet_service_commands.h"

#include "base/process/shell_quote.h"
#include "homebrew/homebrew_diagnostics.h"
#include "homebrew/run_brew.h"

namespace {

void brewServices(const QString& action, const QString& formula, bool sudo) {
  runBrew(QStringLiteral("services ") + action + QLatin1Char(' ') + shellQuote(formula), sudo);
}

void brewServices(const QString& action, const HomebrewFormula& formula) {
  brewServices(action, formula.name(), formula.elevated());
}

}  // namespace

QString ValetServiceCommands::nginxFormulaName() {
  return HomebrewDiagnostics::usesNginxFullFormula() ? QStringLiteral("nginx-full")
                                                     : QStringLiteral("nginx");
}

void ValetServiceCommands::restartNginx() {
  restartNginx(ValetFormulae::current());
}

void ValetServiceCommands::restartNginx(const ValetFormulae& formulae) {
  brewServices(QStringLiteral("restart"), formulae.nginx, true);
}

void ValetServiceCommands::restartPhpFpm() {
  restartPhpFpm(HomebrewFormula::php());
}

void ValetServiceCommands::restartPhpFpm(const HomebrewFormula& php) {
  brewServices(QStringLiteral("restart"), php);
}

void ValetServiceCommands::restartDnsmasq() {
  brewServices(QStringLiteral("restart"), ValetFormulae::dnsmasq, true);
}

void ValetServiceCommands::restartValetServices() {
  restartValetServices(ValetFormulae::current());
}

void ValetServiceCommands::restartValetServices(const ValetFormulae& formulae) {
  restartDnsmasq();
  restartPhpFpm(formulae.php);
  restartNginx(formulae);
}

void ValetServiceCommands::stopValetServices() {
  stopValetServices(ValetFormulae::current());
}

void ValetServiceCommands::stopValetServices(const ValetFormulae& formulae) {
  brewServices(QStringLiteral("stop"), formulae.php);
  brewServices(QStringLiteral("stop"), formulae.nginx, true);
  brewServices(QStringLiteral("stop"), ValetFormulae::dnsmasq, true);
}
