/*
 * Collects the prefix, the formulae and the login name into a Setup, then turns a Setup into one
 * shell line. current() reads the shared environment, whereas commandLine() works from its
 * argument alone, so a line can be built for any given set-up.
 */
#include "menu/actions/homebrew_permission_repair.h"

#include "base/paths.h"
#include "base/process/shell_quote.h"
#include "homebrew/valet_formulae.h"
#include "php/php_alias_version.h"
#include "php/php_env.h"

namespace {

QString words(const QStringList& list) {
  QStringList quoted;
  for (const QString& word : list) {
    // Each word is quoted before the join; quoting the joined line would make it one single word
    // to the shell.
    quoted << shellQuote(word);
  }
  return quoted.join(QLatin1Char(' '));
}

}  // namespace

std::optional<HomebrewPermissionRepair::Setup> HomebrewPermissionRepair::current() {
  const std::optional<QString> user = Paths::shared().userName();
  // An empty name counts as unknown, because it would give the owner ":admin", with which chown
  // changes only the group and not the user.
  if (!user || user->isEmpty()) {
    return std::nullopt;
  }
  const PhpEnv& environment = PhpEnv::shared();
  const std::optional<QString> alias = environment.phpAliasVersion();
  Setup setup;
  setup.prefix = Paths::prefix();
  setup.nginxFormula = ValetFormulae::current().nginx;
  for (const QString& version : environment.availablePhpVersions()) {
    setup.phpFormulae << phpFormulaName(version, alias);
  }
  setup.userName = *user;
  return setup;
}

QStringList HomebrewPermissionRepair::formulae(const Setup& setup) {
  return QStringList{setup.nginxFormula, QStringLiteral("dnsmasq")} + setup.phpFormulae;
}

QString HomebrewPermissionRepair::commandLine(const Setup& setup) {
  const QString brew = setup.prefix + QStringLiteral("/bin/brew");
  const QString owner = setup.userName + QStringLiteral(":admin");
  QStringList stops;
  QStringList owns;
  for (const QString& formula : formulae(setup)) {
    stops << words({brew, QStringLiteral("services"), QStringLiteral("stop"), formula});
    owns << words({QStringLiteral("chown"), QStringLiteral("-R"), owner,
                   setup.prefix + QStringLiteral("/Cellar/") + formula});
  }
  // With && a failed stop ends the line before any chown runs, so folders are re-owned only after
  // every stop has reported success. For nginx, dnsmasq and php that makes three stops followed by
  // three chowns.
  return stops.join(QStringLiteral(" && ")) + QStringLiteral(" && ") +
         owns.join(QStringLiteral(" && "));
}
