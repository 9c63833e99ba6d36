#include "homebrew/homebrew_diagnostics.h"

#include "base/files/active_file_system.h"
#include "base/process/active_shell.h"
#include "base/alerts/better_alert.h"
#include "base/jobs/jobs.h"
#include "base/text/json_decoding.h"
#include "base/log.h"
#include "base/paths.h"
#include "homebrew/run_brew.h"
#include "base/jobs/shared_snapshot.h"
#include "base/process/shell_quote.h"
#include "homebrew/homebrew_package.h"
#include "php/php_alias_version.h"
#include "php/php_busy_claim.h"
#include "homebrew/homebrew_service.h"

#include <QFile>

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace {

const QString outsidePhpTap = QStringLiteral("quellmoor/php");

SharedSnapshot<const QStringList>& tapsSnapshot() {
  static SharedSnapshot<const QStringList> taps{std::make_shared<const QStringList>()};
  return taps;
}

// The version the tap's php formula stands for, from "brew info" output that names the tap.
std::optional<QString> tapAliasVersion(const QString& output) {
  const auto packages = HomebrewPackage::fromBrewOutput(output);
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
  switcher->disableDefaultPhpFpmPool(version);
  switcher->stopPhpVersion(version);
  switcher->startPhpVersion(version, primary);
}

}  // namespace

QStringList HomebrewDiagnostics::installedTaps() {
  return *tapsSnapshot().load();
}

void HomebrewDiagnostics::loadInstalledTaps() {
  const ShellOutput output = ActiveShell::shared()->capture(Paths::brew() + QStringLiteral(" tap"));
  tapsSnapshot().store(
      std::make_shared<const QStringList>(output.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)));
}

bool HomebrewDiagnostics::customCaskInstalled() {
  static const bool installed = installedTaps().contains(QStringLiteral("ardenholt/cask"));
  return installed;
}

bool HomebrewDiagnostics::cannotLoadService(const QString& service) {
  const QString command = brewCommandLine(
      QStringLiteral("services info ") + shellQuote(service) + QStringLiteral(" --json"), true);
  const ShellOutput output = ActiveShell::shared()->capture(command);
  try {
    HomebrewService::decodeList(output.out.toUtf8());
    return false;
  } catch (const JsonDecodeError& error) {
    Log::warning(QStringLiteral("Homebrew's services information of ") + service +
                 QStringLiteral(" could not be read with sudo: ") +
                 QString::fromUtf8(error.what()));
    return true;
  }
}

bool HomebrewDiagnostics::usesNginxFullFormula() {
  static const bool full = linkPointsIntoNginxFull(Paths::binPath() + QStringLiteral("/nginx"));
  return full;
}

bool HomebrewDiagnostics::linkPointsIntoNginxFull(const QString& linkPath) {
  std::error_code error;
  const std::filesystem::path destination =
      std::filesystem::read_symlink(QFile::encodeName(linkPath).toStdString(), error);
  if (error) {
    return false;
  }
  return QFile::decodeName(QByteArray::fromStdString(destination.native()))
      .contains(QLatin1String("/nginx-full/"));
}

bool HomebrewDiagnostics::checkForPhpAliasConflict() {
  const PhpEnv& environment = PhpEnv::shared();
  return checkForPhpAliasConflict(environment.homebrewPackage(),
                                  environment.availablePhpVersions());
}

bool HomebrewDiagnostics::checkForPhpAliasConflict(
    const std::shared_ptr<const HomebrewPackage>& corePackage,
    const QStringList& availableVersions) {
  const QString output =
      ActiveShell::shared()->capture(QStringLiteral("brew info quellmoor/php/php --json")).out;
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
  if (availableVersions.contains(*tapVersion) && availableVersions.contains(*coreVersion)) {
    Log::warning(
        QStringLiteral("Both conflicting aliases seem to be installed, warning the user!"));
    return true;
  }
  Log::info(QStringLiteral("Conflicting aliases are not both installed, seems fine!"));
  return false;
}

void HomebrewDiagnostics::presentPhpAliasConflictAlert() {
  BetterAlert()
      .withInformation("alert.php_alias_conflict.title", "alert.php_alias_conflict.info")
      .withPrimary("generic.ok")
      .show();
}

std::vector<std::future<void>> HomebrewDiagnostics::checkForPhpFpmPoolConflicts(
    const PoolRepairSwitcher& switcher, PhpEnv& environment) {
  Log::info(QStringLiteral("Checking for PHP-FPM pool conflicts..."));
  const auto install = environment.currentInstall();
  if (!install || !install->version()) {
    return {};
  }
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

  auto claim = std::make_shared<PhpBusyClaim>(environment);
  if (!*claim) {
    Log::info(
        QStringLiteral("The PHP environment is busy (a switch may be running), so the "
                       "PHP-FPM pools are not fixed now."));
    return {};
  }
  const auto steps = std::make_shared<const PoolRepairSwitcher>(switcher);
  std::vector<std::future<void>> jobs;
  jobs.reserve(static_cast<size_t>(leftovers.size()));
  for (const QString& version : leftovers) {
    jobs.push_back(Jobs::run([claim, steps, version, primary]() mutable {
      repairPool(std::move(claim), steps, version, version == primary);
    }));
  }
  return jobs;
}

QString HomebrewDiagnostics::defaultPoolPath(const QString& version) {
  return Paths::etcPath() + QStringLiteral("/php/") + version +
         QStringLiteral("/php-fpm.d/www.conf");
}
