#include "php/global_switch.h"

#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/preferences.h"
#include "php/active_php_installation.h"
#include "php/internal_switcher.h"
#include "php/php_env.h"
#include "php/php_switcher_delegate.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "php/watch/active_php_config_watcher.h"

#include <exception>
#include <utility>

namespace {

GlobalSwitch::Steps withStandardSteps(GlobalSwitch::Steps steps, PhpEnv& environment) {
  if (!steps.performSwitch) {
    steps.performSwitch = [](const QString& version) { InternalSwitcher().performSwitch(version); };
  }
  if (!steps.readActiveInstallation) {
    // Holds the environment by reference, so it must outlive the GlobalSwitch that keeps this
    // step.
    steps.readActiveInstallation = [&environment] {
      environment.setCurrentInstall(std::make_shared<const ActivePhpInstallation>());
    };
  }
  if (!steps.restartWatchers) {
    steps.restartWatchers = [] {
      if (const auto owner = ActivePhpConfigWatcher::shared()) {
        owner->updatePhpConfigWatcher(false);
      }
    };
  }
  return steps;
}

void tellDelegate(PhpEnv& environment, const std::function<void(PhpSwitcherDelegate&)>& call) {
  if (const auto delegate = environment.delegate()) {
    Jobs::onMainThreadAndWait([delegate, call] { call(*delegate); });
  }
}

// What the relink did is recorded with it, and written out: the continuations that follow it on
// the main thread are dropped by a quit that waited for the relink, and the next start would take
// a version nobody recorded for a change made outside Corvane.
void recordLinkedVersion(const PhpEnv& environment, const QString& version) {
  const auto installation = environment.currentInstall();
  if (!installation || !installation->version() ||
      installation->version()->shortText() != version) {
    return;
  }
  const auto defaults = ActiveUserDefaults::shared();
  defaults->set(PreferenceKey::lastGlobalPhpVersion, version);
  defaults->synchronize();
}

}  // namespace

GlobalSwitch::GlobalSwitch(Steps steps) : GlobalSwitch(PhpEnv::shared(), std::move(steps)) {
}

GlobalSwitch::GlobalSwitch(PhpEnv& environment, Steps steps)
    : environment(environment), steps(withStandardSteps(std::move(steps), environment)) {
}

PhpBusyClaim GlobalSwitch::claim() const {
  return PhpBusyClaim(environment);
}

bool GlobalSwitch::switchAndWait(const QString& version) const {
  PhpBusyClaim held = claim();
  if (!held) {
    Log::warning(QStringLiteral("Not switching to PHP ") + version +
                 QStringLiteral(": another switch or repair of the PHP versions is running."));
    return false;
  }
  switchAndWait(version, std::move(held));
  return true;
}

void GlobalSwitch::switchAndWait(const QString& version, PhpBusyClaim held) const {
  PhpBusyClaim claim = std::move(held);
  const auto menu = ActiveMainMenu::shared();
  menu->setBusyImage();
  tellDelegate(environment, [](PhpSwitcherDelegate& delegate) { delegate.switchDidStart(); });
  menu->refreshIcon();
  menu->rebuildMenu();
  try {
    steps.performSwitch(version);
  } catch (const std::exception& error) {
    Log::error(QStringLiteral("The switch to PHP ") + version + QStringLiteral(" stopped: ") +
               QString::fromUtf8(error.what()));
  }
  steps.readActiveInstallation();
  recordLinkedVersion(environment, version);
  steps.restartWatchers();
  claim.release();
  tellDelegate(environment,
               [version](PhpSwitcherDelegate& delegate) { delegate.switchDidComplete(version); });
}
