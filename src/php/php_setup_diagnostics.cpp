/*
 * Runs two separate checks on a Homebrew PHP set-up. The alias check asks brew about the tap's php
 * formula, compares the version it stands for with core's, and only returns the verdict; showing
 * the alert is a call of its own. The pool check first collects the versions that still have a
 * default pool file, then takes the busy claim once and starts one job for each of them. The jobs
 * share that claim, so the flag stays held until the last one lets go.
 */
#include "php/php_setup_diagnostics.h"

#include "base/alerts/better_alert.h"
#include "base/files/active_file_system.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "homebrew/homebrew_package.h"
#include "php/php_alias_version.h"
#include "php/php_busy_claim.h"

#include <optional>
#include <utility>

namespace {

const QString outsidePhpTap = QStringLiteral("quellmoor/php");

// The version the tap's php formula stands for, from "brew info" output that names the tap.
std::optional<QString> tapAliasVersion(const QString& output) {
  const auto packages = HomebrewPackage::fromBrewOutput(output);
  // Output that does not parse and a formula without aliases both end as "no version", which the
  // caller treats as no conflict; only the second case is logged here.
  if (!packages) {
    return std::nullopt;
  }
  if (packages->isEmpty() || packages->first().aliases.isEmpty()) {
    Log::info(QStringLiteral("The php formula of ") + outsidePhpTap +
              QStringLiteral(" names no alias, so there is nothing to compare."));
    return std::nullopt;
  }
  return aliasVersionOf(packages->first());
}

std::optional<QString> coreAliasVersion(const std::shared_ptr<const HomebrewPackage>& package) {
  if (!package || package->aliases.isEmpty()) {
    Log::info(QStringLiteral(
        "Homebrew core's php formula names no alias, so there is nothing to compare."));
    return std::nullopt;
  }
  return aliasVersionOf(*package);
}

// The repair of one version; `claim` is let go as soon as the steps are done, not when the
// job's future goes away.
void repairPool(std::shared_ptr<PhpBusyClaim> claim,
                const std::shared_ptr<const PoolRepairSwitcher>& switcher, const QString& version,
                bool primary) {
  const std::shared_ptr<PhpBusyClaim> held = std::move(claim);
  // The pool file has to be out of the way before the stop and start, because PHP-FPM reads its
  // pool files when it starts.
  switcher->disableDefaultPhpFpmPool(version);
  switcher->stopPhpVersion(version);
  switcher->startPhpVersion(version, primary);
}

}  // namespace

bool PhpSetupDiagnostics::checkForPhpAliasConflict() {
  const PhpEnv& environment = PhpEnv::shared();
  return checkForPhpAliasConflict(environment.homebrewPackage(),
                                  environment.availablePhpVersions());
}

bool PhpSetupDiagnostics::checkForPhpAliasConflict(
    const std::shared_ptr<const HomebrewPackage>& corePackage,
    const QStringList& availableVersions) {
  const QString output =
      ActiveShell::shared()->capture(QStringLiteral("brew info quellmoor/php/php --json")).out;
  // A hint to tap, an error text and empty output are all taken as "not tapped", and the check
  // ends before anything is parsed.
  if (output.contains(QLatin1String("brew tap quellmoor/php")) ||
      output.contains(QLatin1String("Error")) || output.isEmpty()) {
    Log::info(QStringLiteral("The user does not appear to have tapped: ") + outsidePhpTap);
    return false;
  }
  Log::info(QStringLiteral("The user DOES have the following tapped: ") + outsidePhpTap);
  Log::info(QStringLiteral("Checking for `php` formula conflicts..."));

  const auto tapVersion = tapAliasVersion(output);
  if (!tapVersion) {
    return false;
  }
  const auto coreVersion = coreAliasVersion(corePackage);
  if (!coreVersion) {
    return false;
  }
  if (*tapVersion == *coreVersion) {
    Log::info(QStringLiteral("All seems to be OK. No conflicts, both are PHP ") + *tapVersion +
              QStringLiteral("."));
    return false;
  }

  Log::warning(
      QStringLiteral("The `php` formula alias seems to be the different between the tap "
                     "and core. This could be a problem!"));
  Log::info(QStringLiteral("Determining whether both of these versions are installed..."));
  // Different aliases alone are no conflict. With 8.4 from the tap and 8.3 from core, the result
  // is true only if the list holds both "8.4" and "8.3"; with just one of them it is false.
  if (availableVersions.contains(*tapVersion) && availableVersions.contains(*coreVersion)) {
    Log::warning(
        QStringLiteral("Both conflicting aliases seem to be installed, warning the user!"));
    return true;
  }
  Log::info(QStringLiteral("Conflicting aliases are not both installed, seems fine!"));
  return false;
}

void PhpSetupDiagnostics::presentPhpAliasConflictAlert() {
  BetterAlert()
      .withInformation("alert.php_alias_conflict.title", "alert.php_alias_conflict.info")
      .withPrimary("generic.ok")
      .show();
}

std::vector<std::future<void>> PhpSetupDiagnostics::checkForPhpFpmPoolConflicts(
    const PoolRepairSwitcher& switcher, PhpEnv& environment) {
  Log::info(QStringLiteral("Checking for PHP-FPM pool conflicts..."));
  const auto install = environment.currentInstall();
  // Without a readable linked version there is no primary to ask the switcher about, so no pool is
  // looked at.
  if (!install || !install->version()) {
    return {};
  }
  // Major and minor only, so a linked 8.2.11 gives "8.2". The jobs compare their version with this
  // text to decide which one is started as primary.
  const QString primary = QString::number(install->version()->major) + QLatin1Char('.') +
                          QString::number(install->version()->minor);

  const auto files = ActiveFileSystem::shared();
  QStringList leftovers;
  for (const QString& version : switcher.getVersionsToBeHandled(primary)) {
    if (files->fileExists(defaultPoolPath(version))) {
      leftovers.append(version);
    }
  }
  if (leftovers.isEmpty()) {
    Log::info(QStringLiteral("No PHP-FPM pools need to be fixed. All OK."));
    return {};
  }

  // Taken only once there is something to repair, and tested before any job starts. One claim
  // covers all the jobs, since a claim of its own for each would be refused while another job held
  // the flag.
  auto claim = std::make_shared<PhpBusyClaim>(environment);
  if (!*claim) {
    Log::info(
        QStringLiteral("The PHP environment is busy (a switch may be running), so the "
                       "PHP-FPM pools are not fixed now."));
    return {};
  }
  // `switcher` is a reference that may end before the jobs do, so they share a copy that lives as
  // long as the last of them.
  const auto steps = std::make_shared<const PoolRepairSwitcher>(switcher);
  std::vector<std::future<void>> jobs;
  jobs.reserve(static_cast<size_t>(leftovers.size()));
  for (const QString& version : leftovers) {
    // `mutable` lets the job move its claim out. In a const lambda std::move would copy the
    // pointer instead, and the captured one would keep the flag held for as long as the callable
    // lives.
    jobs.push_back(Jobs::run([claim, steps, version, primary]() mutable {
      repairPool(std::move(claim), steps, version, version == primary);
    }));
  }
  return jobs;
}

QString PhpSetupDiagnostics::defaultPoolPath(const QString& version) {
  return Paths::etcPath() + QStringLiteral("/php/") + version +
         QStringLiteral("/php-fpm.d/www.conf");
}
