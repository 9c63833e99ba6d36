/*
 * Carries out the operations offered on the local set-up: restarting and stopping the Valet
 * services, repairing PHP's links, giving Homebrew's folders back to the user and finding PHP's
 * configuration. Several come in two forms, where the short one looks up the current state and
 * passes it to an overload that works only on what it is given. The service commands do not report
 * their outcome. The repairs do: fixMyValet returns false when it is refused, and
 * fixHomebrewPermissions throws.
 */
#include "menu/actions/actions.h"

#include "app/valet_repair.h"
#include "base/alerts/better_alert.h"
#include "base/files/active_file_opener.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/process/shell_quote.h"
#include "homebrew/homebrew_formula.h"
#include "homebrew/run_brew.h"
#include "menu/actions/php_info_page.h"
#include "php/internal_switcher.h"
#include "php/php_alias_version.h"
#include "php/php_busy_claim.h"
#include "php/php_env.h"
#include "platform/administrator_prompt.h"
#include "platform/homebrew_permission_error.h"

namespace {

// The formula is quoted because runBrew puts its text on the command line unchanged. The action is
// not, so it must be a plain word such as "stop".
void brewServices(const QString& action, const QString& formula, bool sudo) {
  runBrew(QStringLiteral("services ") + action + QLatin1Char(' ') + shellQuote(formula), sudo);
}

void brewServices(const QString& action, const HomebrewFormula& formula) {
  brewServices(action, formula.name(), formula.elevated());
}

}  // namespace

QString Actions::nginxFormulaName() {
  return ValetFormulae::current().nginx;
}

QString Actions::phpFormulaName(const QString& version) {
  // The leading :: selects the free function; without it the name would resolve to this member,
  // which takes one argument.
  return ::phpFormulaName(version, PhpEnv::shared().phpAliasVersion());
}

void Actions::restartNginx() {
  restartNginx(ValetFormulae::current());
}

void Actions::restartNginx(const ValetFormulae& formulae) {
  brewServices(QStringLiteral("restart"), formulae.nginx, true);
}

void Actions::restartPhpFpm() {
  restartPhpFpm(ValetFormulae::current());
}

void Actions::restartPhpFpm(const ValetFormulae& formulae) {
  brewServices(QStringLiteral("restart"), formulae.php);
}

void Actions::restartDnsmasq() {
  brewServices(QStringLiteral("restart"), ValetFormulae::dnsmasq, true);
}

void Actions::stopValetServices() {
  stopValetServices(ValetFormulae::current());
}

void Actions::stopValetServices(const ValetFormulae& formulae) {
  // The three commands run one after another, and since runBrew ignores outcomes, a failed stop
  // does not keep the later ones from being tried. PHP brings its own sudo flag, whereas nginx and
  // dnsmasq are plain names and need it spelled out.
  brewServices(QStringLiteral("stop"), formulae.php);
  brewServices(QStringLiteral("stop"), formulae.nginx, true);
  brewServices(QStringLiteral("stop"), ValetFormulae::dnsmasq, true);
}

bool Actions::fixMyValet() {
  // The repair switches to this version, so without it there is nothing to switch to and the
  // function gives up before it claims or changes anything.
  const std::optional<QString> alias = PhpEnv::shared().phpAliasVersion();
  if (!alias) {
    Log::error(
        QStringLiteral("Fix My Valet needs the version of the plain php formula, which is "
                       "not known."));
    return false;
  }
  InternalSwitcher switcher;
  return fixMyValet(*alias, switcher, PhpEnv::shared(), &ValetFormulae::current);
}

bool Actions::fixMyValet(const QString& aliasVersion, PhpSwitcher& switcher, PhpEnv& environment,
                         const std::function<ValetFormulae()>& formulae) {
  // Held until the function returns, so it spans both the switch and the service restart. It is
  // tested before the switch, so a refused repair leaves PHP untouched.
  const PhpBusyClaim claim(environment);
  if (!claim) {
    Log::warning(
        QStringLiteral("Fix My Valet was refused: another operation is linking PHP "
                       "versions right now."));
    return false;
  }
  // Comes before the formulae are asked for, since the switch can change which PHP is linked. That
  // is why they arrive as a function and not as a value.
  switcher.performSwitch(aliasVersion);
  // The PHP formula as the environment holds it now; the repair does not read it anew.
  const ValetFormulae now = formulae();
  ValetRepair::restartValetServices(now.php, now.nginx);
  return true;
}

std::optional<QString> Actions::createPhpInfoPage() {
  std::optional<QString> page = PhpInfoPage::create();
  if (!page) {
    // The alert is handed to the main thread, so this may run in a background job; the empty
    // result tells the caller that there is no page to open.
    Jobs::onMainThread([] {
      BetterAlert()
          .withInformation("alert.phpinfo_not_written.title", "alert.phpinfo_not_written.subtitle")
          .withPrimary("generic.ok")
          .show();
    });
  }
  return page;
}

void Actions::fixHomebrewPermissions() {
  fixHomebrewPermissions(HomebrewPermissionRepair::current());
}

void Actions::fixHomebrewPermissions(const std::optional<HomebrewPermissionRepair::Setup>& setup) {
  using Kind = HomebrewPermissionError::Kind;
  // An unknown login name is raised as the same exception type as a failed prompt, so callers have
  // one type to catch.
  if (!setup) {
    Log::error(
        QStringLiteral("The login name is not known, so Homebrew's folders cannot be "
                       "given back to the user."));
    throw HomebrewPermissionError(Kind::applescriptNilError);
  }
  // An empty result means success; a value is the kind of failure, passed on in the exception.
  const std::optional<Kind> failure =
      ActiveAdministratorPrompt::shared()->run(HomebrewPermissionRepair::commandLine(*setup));
  if (failure) {
    throw HomebrewPermissionError(*failure);
  }
}

QString Actions::phpConfigFolder() {
  return Paths::etcPath() + QStringLiteral("/php/");
}

// The version is used as the folder name: "8.3" gives "/php/8.3/php.ini" below the etc path.
// Whether the file exists is not checked.
QString Actions::phpIniPath(const QString& version) {
  return Paths::etcPath() + QStringLiteral("/php/") + version + QStringLiteral("/php.ini");
}

void Actions::revealPhpConfigFolder() {
  ActiveFileOpener::shared()->revealInFileManager(phpConfigFolder());
}

void Actions::revealPhpIni(const QString& version) {
  ActiveFileOpener::shared()->revealInFileManager(phpIniPath(version));
}
