/*
 * Runs the Valet repair in three stages: checks and a confirmation on the calling thread, the
 * switch and service restarts in a background job, then validation with a closing alert. The
 * stages reach the PHP state through the functions in Environment, while alerts and the status
 * menu are used directly. A busy claim is taken before the question and given back just before the
 * closing stage. That stage can start a fresh repair when the validation fails, or a switch back
 * to the earlier version when it succeeds.
 */
#include "app/switch/valet_repair.h"

#include "app/switch/switch_failed_alert.h"
#include "app/ui_interfaces/url_opener.h"
#include "base/alerts/better_alert.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/text/constants.h"
#include "homebrew/valet_service_commands.h"
#include "php/active_php_installation.h"
#include "php/internal_switcher.h"
#include "php/php_busy_claim.h"
#include "php/php_env.h"
#include "php/ui_interfaces/main_menu_protocol.h"

#include <utility>

namespace {

// The promise is fulfilled before its future is handed out, so a caller that waits after an early
// exit returns at once.
std::future<void> nothingToWaitFor() {
  std::promise<void> done;
  done.set_value();
  return done.get_future();
}

}  // namespace

ValetRepair::Environment ValetRepair::Environment::current(
    std::function<void(const QString&)> switchToPhpVersion) {
  Environment environment;
  environment.currentVersion = []() -> std::optional<QString> {
    const auto installation = PhpEnv::shared().currentInstall();
    // Either the installation or its version can be absent; both cases yield nothing, which makes
    // fixMyValet() stop before it asks or changes anything.
    if (!installation || !installation->version()) {
      return std::nullopt;
    }
    return installation->version()->shortText();
  };
  environment.aliasVersion = [] { return PhpEnv::shared().phpAliasVersion(); };
  environment.availableVersions = [] { return PhpEnv::shared().availablePhpVersions(); };
  environment.makeSwitcher = []() -> std::unique_ptr<PhpSwitcher> {
    return std::make_unique<InternalSwitcher>();
  };
  environment.rereadActiveInstallation = [] {
    PhpEnv::shared().setCurrentInstall(std::make_shared<const ActivePhpInstallation>());
  };
  // Evaluated when called, not when the environment is built, so repair() gets the formula that
  // belongs to the installation it has just read again.
  environment.linkedPhpFormula = [] { return HomebrewFormula::php(); };
  environment.validateSwitch = [](const QString& version) {
    return PhpEnv::shared().validateSwitch(version);
  };
  environment.switchToPhpVersion = std::move(switchToPhpVersion);
  return environment;
}

std::shared_ptr<ValetRepair> ValetRepair::make(Environment environment) {
  // The private constructor is out of reach for std::make_shared, hence the plain new. A shared
  // owner is required because fixMyValet() calls shared_from_this(), which throws on an object
  // without one.
  return std::shared_ptr<ValetRepair>(new ValetRepair(std::move(environment)));
}

ValetRepair::ValetRepair(Environment environment) : environment(std::move(environment)) {
}

std::future<void> ValetRepair::fixMyValet() {
  // Read before anything is switched: afterwards the linked version is the alias, and the done
  // alert could no longer offer the way back.
  const std::optional<QString> previous = environment.currentVersion();
  if (!previous) {
    Log::warning(
        QStringLiteral("Fix My Valet needs the linked PHP version, which could not be "
                       "read. Nothing was done."));
    return nothingToWaitFor();
  }
  const std::optional<QString> alias = environment.aliasVersion();
  // Knowing the alias is not enough, it must also be installed: alias 8.4 with only 8.2 and 8.3
  // available ends here, before a claim is taken.
  if (!alias || !environment.availableVersions().contains(*alias)) {
    BetterAlert()
        .withInformation("alert.php_formula_missing.title", "alert.php_formula_missing.info")
        .withPrimary("generic.ok")
        .show();
    return nothingToWaitFor();
  }
  // Taken before the question, so nothing can start a switch between the answer and the repair.
  auto claim = std::make_shared<PhpBusyClaim>();
  if (!*claim) {
    Log::info(
        QStringLiteral("Fix My Valet was not started: a PHP switch or repair is already "
                       "running."));
    return nothingToWaitFor();
  }
  // Declining drops the only pointer to the claim on return, which frees the busy state. The menu
  // has not been touched yet, so there is no busy image to undo.
  if (!confirm(*alias)) {
    Log::info(QStringLiteral("The user has chosen to abort Fix My Valet"));
    return nothingToWaitFor();
  }

  const auto menu = ActiveMainMenu::shared();
  menu->setBusyImage();
  menu->rebuildMenu();
  // Only the main-thread half holds the claim, so it is given back there, before the closing
  // alert can start a switch back.
  return Jobs::run([self = shared_from_this(), alias = *alias] { self->repair(alias); },
                   shared_from_this(),
                   [this, previous = *previous, alias = *alias,
                    claim = std::move(claim)](JobOutcome<void>) mutable {
                     // A repeat repair started from report() takes a claim of its own and would be
                     // refused if this one were still held.
                     claim.reset();
                     // The job's outcome is left unread: success is judged in report() by which
                     // version is linked, not by how the job ended.
                     report(previous, alias);
                   },
                   JobFailure::logged(QString()));
}

bool ValetRepair::confirm(const QString& alias) const {
  const int response =
      BetterAlert()
          .withInformation("alert.fix_my_valet.title",
                           AlertText(QStringLiteral("alert.fix_my_valet.info"), {alias}))
          .withPrimary("alert.fix_my_valet.ok")
          .withSecondary("alert.fix_my_valet.cancel")
          .show();
  return response == ModalResponse::firstButton;
}

void ValetRepair::repair(const QString& alias) const {
  Log::info(QStringLiteral("Fix My Valet: making PHP ") + alias +
            QStringLiteral(" the linked version and restarting Valet's services..."));
  // The switcher is a temporary that is destroyed at the end of this statement, and the steps
  // below count on the switch being finished by then.
  environment.makeSwitcher()->performSwitch(alias);
  // Read before the restarts, so that the PHP-FPM restarted is the one that is linked now.
  environment.rereadActiveInstallation();
  restartValetServices(environment.linkedPhpFormula());
}

void ValetRepair::restartValetServices(const HomebrewFormula& php) {
  ValetServiceCommands::restartValetServices({php, ValetServiceCommands::nginxFormulaName()});
}

void ValetRepair::report(const QString& previous, const QString& alias) const {
  const auto menu = ActiveMainMenu::shared();
  // Done before either alert opens, so the busy image does not stay up behind a modal window.
  menu->refreshIcon();
  menu->rebuildMenu();
  if (environment.validateSwitch(alias)) {
    Log::info(QStringLiteral("Fix My Valet has finished: PHP ") + alias +
              QStringLiteral(" is linked."));
    showDoneAlert(previous, alias);
    return;
  }
  Log::warning(QStringLiteral("Fix My Valet has finished, but PHP ") + alias +
               QStringLiteral(" is not the linked version."));
  if (SwitchFailedAlert::show(alias)) {
    // The repeat is a new object with a copy of this environment. It goes through the checks and
    // the confirmation again and reads the linked version anew, so its switch-back target can
    // differ from `previous` here.
    make(environment)->fixMyValet();
  }
}

void ValetRepair::showDoneAlert(const QString& previous, const QString& alias) const {
  BetterAlert alert;
  alert.withInformation("alert.fix_my_valet_done.title", "alert.fix_my_valet_done.subtitle",
                        "alert.fix_my_valet_done.desc");
  // With 8.4 linked before and 8.4 as the alias there is nothing to go back to, so one button is
  // enough. With 8.2 before, the alert offers 8.2 or staying on 8.4.
  if (previous == alias) {
    alert.withPrimary("generic.ok").show();
    return;
  }
  bool switchBack = false;
  alert
      .withPrimary(AlertText(QStringLiteral("alert.fix_my_valet_done.switch_back"), {previous}),
                   [&switchBack](BetterAlertVC& shown) {
                     // The captured reference stays valid because show() returns only after the
                     // alert has closed, while the local is still in scope. The flag carries the
                     // choice; the response code is not read.
                     switchBack = true;
                     shown.closeWithResponse(ModalResponse::secondButton);
                   })
      .withSecondary(AlertText(QStringLiteral("alert.fix_my_valet_done.stay"), {alias}))
      .withTertiary(QString(),
                    [](BetterAlertVC&) {
                      // The alert stays up: the page is help for the choice it offers.
                      ActiveUrlOpener::shared()->open(Constants::faqUrl());
                    })
      .show();
  // Only once the alert is gone.
  if (switchBack && environment.switchToPhpVersion) {
    environment.switchToPhpVersion(previous);
  }
}
