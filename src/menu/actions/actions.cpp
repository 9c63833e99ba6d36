/*
 * Forwards the service chores to ValetServiceCommands, builds the PHP configuration paths under
 * Paths::etcPath(), and turns two failures into something the caller can act on. A phpinfo page
 * that could not be made becomes an alert and an empty result, and a permission repair that did
 * not complete becomes an exception. The class holds no state of its own, so each pair of
 * overloads differs only in where its input comes from.
 */
#include "menu/actions/actions.h"

#include "base/alerts/better_alert.h"
#include "base/files/active_file_opener.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/paths.h"
#include "homebrew/valet_service_commands.h"
#include "menu/actions/php_info_page.h"
#include "php/php_alias_version.h"
#include "php/php_env.h"
#include "platform/administrator_prompt.h"
#include "platform/homebrew_permission_error.h"

QString Actions::phpFormulaName(const QString& version) {
  // The leading :: picks the free function. Without it the lookup would stop at this class's own
  // one-argument method and the call would not compile.
  return ::phpFormulaName(version, PhpEnv::shared().phpAliasVersion());
}

void Actions::restartNginx() {
  ValetServiceCommands::restartNginx();
}

void Actions::restartNginx(const ValetFormulae& formulae) {
  ValetServiceCommands::restartNginx(formulae);
}

void Actions::restartPhpFpm() {
  ValetServiceCommands::restartPhpFpm();
}

void Actions::restartPhpFpm(const ValetFormulae& formulae) {
  ValetServiceCommands::restartPhpFpm(formulae.php);
}

void Actions::restartDnsmasq() {
  ValetServiceCommands::restartDnsmasq();
}

void Actions::stopValetServices() {
  ValetServiceCommands::stopValetServices();
}

void Actions::stopValetServices(const ValetFormulae& formulae) {
  ValetServiceCommands::stopValetServices(formulae);
}

std::optional<QString> Actions::createPhpInfoPage() {
  std::optional<QString> page = PhpInfoPage::create();
  if (!page) {
    // Callers run this in a background job, so the alert is handed to the main thread, while the
    // empty result still goes back to the caller.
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
  if (!setup) {
    Log::error(
        QStringLiteral("The login name is not known, so Homebrew's folders cannot be "
                       "given back to the user."));
    // Thrown before the command line is built, so an unknown login name never raises the
    // administrator prompt.
    throw HomebrewPermissionError(Kind::applescriptNilError);
  }
  const std::optional<Kind> failure =
      ActiveAdministratorPrompt::shared()->run(HomebrewPermissionRepair::commandLine(*setup));
  // A value here is the kind of failure; an empty optional means that the repair completed.
  if (failure) {
    throw HomebrewPermissionError(*failure);
  }
}

QString Actions::phpConfigFolder() {
  return Paths::etcPath() + QStringLiteral("/php/");
}

QString Actions::phpIniPath(const QString& version) {
  return Paths::etcPath() + QStringLiteral("/php/") + version + QStringLiteral("/php.ini");
}

void Actions::revealPhpConfigFolder() {
  ActiveFileOpener::shared()->revealInFileManager(phpConfigFolder());
}

void Actions::revealPhpIni(const QString& version) {
  ActiveFileOpener::shared()->revealInFileManager(phpIniPath(version));
}
