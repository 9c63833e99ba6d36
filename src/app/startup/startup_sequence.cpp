/*
 * Each attempt is one background job that probes Valet, runs the checks and then branches: a pass
 * loads the state step by step, a failure queues an alert whose retry starts a fresh job. Steps
 * handed over with onMain() are awaited, so a later step can rely on what an earlier one stored. A
 * quit is noticed between steps and travels as a StoppedForQuit, which the job catches itself, so
 * the shared future becomes ready without an exception. The timer, its counter and the latest
 * future belong to the main thread.
 */
#include "app/startup/startup_sequence.h"

#include "app/instance/inter_app.h"
#include "app/usage/stats.h"

#include "app/startup/startup.h"
#include "base/alerts/better_alert.h"
#include "base/jobs/jobs.h"
#include "base/jobs/orderly_quit.h"
#include "base/log.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/preferences.h"
#include "homebrew/homebrew_diagnostics.h"
#include "homebrew/services_manager.h"
#include "php/internal_switcher.h"
#include "php/php_env.h"
#include "php/php_setup_diagnostics.h"
#include "php/preset_helper.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "valet/valet.h"

#include <QMetaObject>
#include <QTimer>

#include <exception>
#include <stdexcept>

namespace {

// Between two steps: once the application quits the sequence goes no further, so it ends where
// nothing is half done and the quit does not wait for the steps that remain.
struct StoppedForQuit : std::runtime_error {
  StoppedForQuit() : std::runtime_error("Corvane is quitting.") {}
};

// Throws instead of returning a flag, so a nested step such as detectApplications() unwinds the
// whole run without its callers testing anything. It belongs on the sequence's job, where
// startup() catches the exception.
void stopIfQuitting() {
  if (OrderlyQuit::shared().hasBegun()) {
    throw StoppedForQuit();
  }
}

// A step that belongs to the main thread: handed there, and awaited before the next step.
template <class Step>
void onMain(Step step) {
  // Looked at before the hand-over only: a quit that begins while the step runs is noticed at the
  // next check.
  stopIfQuitting();
  Jobs::onMainThreadAndWait(std::move(step));
}

void logHomebrewFacts() {
  Log::info(HomebrewDiagnostics::customCaskInstalled()
                ? QStringLiteral("[BREW] The app has probably been installed via Homebrew Cask.")
                : QStringLiteral("[BREW] The app has probably been installed directly."));
  Log::info(HomebrewDiagnostics::usesNginxFullFormula()
                ? QStringLiteral("[BREW] The app will be using the `nginx-full` formula.")
                : QStringLiteral("[BREW] The app will be using the `nginx` formula."));
  if (const auto version = Valet::shared().version()) {
    Log::info(QStringLiteral("Corvane has extracted the version number of Valet: ") +
              version->text());
  }
}

void checkPhpAliasConflict() {
  if (PhpSetupDiagnostics::checkForPhpAliasConflict()) {
    // Not awaited, unlike the onMain() steps, so the sequence goes on while this alert is open.
    Jobs::onMainThread([] { PhpSetupDiagnostics::presentPhpAliasConflictAlert(); });
  }
}

void refreshMenu() {
  ActiveMainMenu::shared()->refreshIcon();
  ActiveMainMenu::shared()->rebuildMenu();
}

void checkPhpFpm() {
  Log::info(QStringLiteral("Determining broken PHP-FPM..."));
  if (const auto installation = PhpEnv::shared().currentInstall()) {
    installation->alertIfPhpFpmBroken();
  }
}

void repairPhpFpmPools() {
  PhpSetupDiagnostics::checkForPhpFpmPoolConflicts(
      PoolRepairSwitcher::of(std::make_shared<InternalSwitcher>()));
}

void logServiceCount() {
  Log::info(QStringLiteral("The services manager knows about %1 services.")
                .arg(ServicesManager::shared().services().size()));
}

qint64 timesLaunched() {
  return ActiveUserDefaults::shared()->integerForKey(PreferenceKey::timesLaunched);
}

}  // namespace

// The context object belongs to the thread that constructs the sequence, and calls queued on it
// run in that thread's event loop. This is why construction has to happen on the main thread.
StartupSequence::StartupSequence(StartupServices services,
                                 std::chrono::milliseconds refreshInterval)
    : services(std::move(services)),
      interval(refreshInterval),
      context(std::make_unique<QObject>()) {
}

// Defined here because the unique_ptr members need QObject and QTimer as complete types; the
// header only declares them.
StartupSequence::~StartupSequence() = default;

std::shared_future<void> StartupSequence::startup() {
  ActiveMainMenu::shared()->setBusyImage();
  // Fetched before the job starts, while still on the main thread. The job gets a bare pointer, so
  // the object has to outlive the run.
  EnvironmentManager* environment = &services.environment();
  latest = Jobs::run([this, environment] {
             try {
               run(*environment);
             } catch (const StoppedForQuit&) {
               // This handler must stand before the one for std::exception: StoppedForQuit derives
               // from std::runtime_error, and the reverse order would log a quit as an error.
               Log::info(QStringLiteral("The start-up stopped: Corvane is quitting."));
             } catch (const std::exception& error) {
               Log::error(QStringLiteral("The start-up ended early: ") +
                          QString::fromUtf8(error.what()));
             }
           }).share();
  return latest;
}

bool StartupSequence::refreshTimerRunning() const {
  // There is no timer until the call queued by startRefreshTimer() has run, so the answer is false
  // until then.
  return timer && timer->isActive();
}

void StartupSequence::run(EnvironmentManager& environment) {
  environment.process();
  stopIfQuitting();
  const Startup startup(services.exitProcess);
  const bool passed = startup.checkEnvironment();
  // Asked before the result is used, so that a quit during the checks does not bring up the
  // cannot-start alert.
  stopIfQuitting();
  if (passed) {
    onEnvironmentPass();
  } else {
    onEnvironmentFail();
  }
}

void StartupSequence::onEnvironmentPass() {
  // The custom services, applications and presets are read below: never half-loaded.
  Preferences::shared().waitForCustomPreferences();
  stopIfQuitting();
  PhpEnv::shared().determinePhpAlias();
  logHomebrewFacts();
  onMain([] { Valet::shared().validateVersion(); });
  PhpEnv::shared().detectPhpVersions(Valet::shared());
  stopIfQuitting();
  checkPhpAliasConflict();
  onMain(refreshMenu);
  onMain(checkPhpFpm);
  Jobs::detach(services.checkForWarnings);
  onMain([this] {
    Log::info(QStringLiteral("Setting up watchers..."));
    services.updatePhpConfigWatcher(false);
  });
  stopIfQuitting();
  detectApplications();
  PresetHelper::loadRollbackPreset();
  onMain(services.loadGlobalHotkey);
  stopIfQuitting();
  loadValet();
  onMain(repairPhpFpmPools);
  onMain([] { Valet::shared().notifyAboutUnsupportedTLD(); });
  onMain(logServiceCount);
  startRefreshTimer();
  onMain([this] { countLaunch(); });
  // The update check blocks, so a quit is looked for before it begins.
  stopIfQuitting();
  services.checkForUpdates();
  onMain(services.evaluateLastLinkedPhpVersion);
  Log::info(QStringLiteral("Corvane is ready to serve!"));
  // The URL commands that arrived meanwhile run now, in order.
  onMain([] { InterApp::shared().markReady(); });
}

void StartupSequence::onEnvironmentFail() {
  // Queued without waiting, so the job can end while the alert is open, and a retry starts a new
  // job instead of nesting inside this one.
  QMetaObject::invokeMethod(
      context.get(),
      [this] {
        const int response =
            BetterAlert()
                .withInformation("alert.cannot_start.title", "alert.cannot_start.subtitle",
                                 "alert.cannot_start.description")
                .withPrimary("alert.cannot_start.retry")
                .withSecondary("alert.cannot_start.close",
                               [exit = services.exitProcess](BetterAlertVC& alert) {
                                 alert.closeWithResponse(ModalResponse::secondButton);
                                 exit(1);
                               })
                .show();
        if (response == ModalResponse::firstButton) {
          // Queued once more, so that the call that showed the alert has returned before the new
          // run begins.
          QMetaObject::invokeMethod(
              context.get(), [this] { startup(); }, Qt::QueuedConnection);
        }
      },
      Qt::QueuedConnection);
}

void StartupSequence::detectApplications() {
  Log::info(QStringLiteral("Detecting applications..."));
  std::vector<Application> detected =
      Application::detectApplications(*Preferences::shared().customPreferences());
  Log::info(QStringLiteral("Detected applications: ") + applicationListText(detected));
  // The step takes the local by reference and moves from it. That works because onMain() returns
  // only after the step has run.
  onMain([this, &detected] { services.setDetectedApplications(std::move(detected)); });
}

void StartupSequence::loadValet() {
  Valet& valet = Valet::shared();
  valet.loadConfiguration();
  // While Valet is busy the sites are left as they are; the configuration has been loaded either
  // way.
  if (!valet.isBusy()) {
    valet.reloadSites();
  }
}

void StartupSequence::startRefreshTimer() {
  // Made in a later turn of the main thread, after the work in hand there.
  QMetaObject::invokeMethod(
      context.get(),
      [this] {
        // A QTimer fires in the thread it lives in, so it is created in this call and not on the
        // sequence's job. The first refresh comes one full interval later, which is 60000 ms by
        // default.
        timer = std::make_unique<QTimer>();
        timer->setInterval(interval);
        QObject::connect(timer.get(), &QTimer::timeout, context.get(), [this] {
          // Counts firings, including those where the refresh itself is skipped because PHP is
          // busy.
          ++refreshes;
          services.refreshActiveInstallation();
        });
        timer->start();
      },
      Qt::QueuedConnection);
}

void StartupSequence::countLaunch() {
  const auto defaults = ActiveUserDefaults::shared();
  Stats::shared().incrementLaunchCount();
  defaults->synchronize();
  services.evaluateSponsorMessage();
  // Read back after the increment: a count of 0 has become 1 on the first launch, so onboarding is
  // shown, while the second launch reads 2 and passes by.
  if (timesLaunched() == 1) {
    Log::info(QStringLiteral("Should present the first launch screen!"));
    Jobs::onMainThread(services.showOnboarding);
  }
}

QString StartupSequence::applicationListText(const std::vector<Application>& applications) {
  QStringList names;
  for (const auto& application : applications) {
    names << QLatin1Char('"') + application.name() + QLatin1Char('"');
  }
  return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}
