#include "php/internal_switcher.h"

#include "base/files/active_file_system.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/platform_dialect.h"
#include "base/process/active_shell.h"
#include "base/process/shell_quote.h"
#include "homebrew/run_brew.h"
#include "homebrew/valet_service_commands.h"
#include "php/php_alias_version.h"
#include "php/php_env.h"

#include <future>
#include <utility>
#include <vector>

namespace {

QString withoutDots(QString version) {
  return version.remove(QLatin1Char('.'));
}

}  // namespace

InternalSwitcher::InternalSwitcher() : InternalSwitcher(SwitchEnvironment::current()) {
}

InternalSwitcher::InternalSwitcher(SwitchEnvironment environment)
    : environment(std::move(environment)) {
}

void InternalSwitcher::performSwitch(const QString& version) {
  Log::info(QStringLiteral("Switching to ") + version +
            QStringLiteral(", unlinking all versions..."));
  const QStringList toStart = getVersionsToBeHandled(version);

  // Every version stops at once; within one version the pool move, the unlink and the stop keep
  // their order. No start may begin before every stop has ended.
  std::vector<std::future<QString>> stops;
  stops.reserve(static_cast<size_t>(environment.availableVersions.size()));
  for (const QString& available : environment.availableVersions) {
    stops.push_back(Jobs::run(
        [this, available] {
          disableDefaultPhpFpmPool(available);
          stopPhpVersion(available);
          return available;
        },
        JobPriority::userInitiated));
  }
  const std::vector<QString> stopped = Jobs::awaitAll(std::move(stops));
  Log::info(QStringLiteral("These versions have been unlinked: ") +
            PhpEnv::listText(QStringList(stopped.cbegin(), stopped.cend())));

  Log::info(QStringLiteral("Linking the new version ") + version + QStringLiteral("!"));
  for (const QString& started : toStart) {
    const bool primary = started == version;
    Log::info(QStringLiteral("Will start PHP ") + started + QStringLiteral("... (primary: ") +
              (primary ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")"));
    startPhpVersion(started, primary);
  }

  Log::info(QStringLiteral("Restarting nginx, just to be sure!"));
  // A machine whose nginx is the nginx-full formula has no formula named nginx to restart. The
  // name is one of the two constants, so it stands on the command line as it is.
  runBrew(QStringLiteral("services restart ") + ValetServiceCommands::nginxFormulaName(), true);
  Log::info(QStringLiteral("The new version(s) have been linked!"));
}

QStringList InternalSwitcher::getVersionsToBeHandled(const QString& version) const {
  QStringList result{version};
  if (environment.valetSupportsIsolation) {
    for (const QString& isolated : environment.isolatedVersions) {
      // Keeps a version from being started twice: switching to 8.3 with isolated sites on 8.1, 8.3
      // and 8.1 gives 8.3, 8.1. The chosen version stays in front, so it is linked before the
      // isolated ones start.
      if (!result.contains(isolated)) {
        result.append(isolated);
      }
    }
  }
  return result;
}

void InternalSwitcher::disableDefaultPhpFpmPool(const QString& version) const {
  const auto files = ActiveFileSystem::shared();
  const QString pool = defaultPoolPath(version);
  // Without a default pool there is nothing to move, and an older moved-aside copy stays
  // untouched.
  if (!files->fileExists(pool)) {
    return;
  }
  Log::info(QStringLiteral("A default `www.conf` file was found in the php-fpm.d directory for "
                           "PHP ") +
            version + QStringLiteral("."));
  const QString disabled = disabledPoolPath(version);
  try {
    if (files->fileExists(disabled)) {
      Log::info(QStringLiteral("A moved `www.conf.disabled-by-corvane` file was found for PHP ") +
                version +
                QStringLiteral(", cleaning up so the newer `www.conf` can be moved again."));
      files->remove(disabled);
    }
    files->move(pool, disabled);
  } catch (const FileSystemError& error) {
    // The error goes no further, so the job still unlinks and stops this version.
    Log::error(QString::fromLocal8Bit(error.what()));
    return;
  }
  Log::info(QStringLiteral("Success: A default `www.conf` file was disabled for PHP ") + version +
            QStringLiteral("."));
}

void InternalSwitcher::stopPhpVersion(const QString& version) const {
  const QString formula = formulaOf(version);
  runBrew(QStringLiteral("unlink ") + shellQuote(formula));
  runBrew(QStringLiteral("services stop ") + shellQuote(formula), true);
  Log::info(QStringLiteral("Unlinked and stopped services for ") + formula);
}

void InternalSwitcher::startPhpVersion(const QString& version, bool primary) const {
  const QString formula = formulaOf(version);
  if (primary) {
    Log::info(formula +
              QStringLiteral(" is the primary formula, linking and starting services..."));
    // Versioned PHP formulas are keg-only, which Homebrew links only with --force; --overwrite
    // replaces files in the prefix that would otherwise block the link.
    runBrew(QStringLiteral("link ") + shellQuote(formula) + QStringLiteral(" --overwrite --force"));
  } else {
    Log::info(formula + QStringLiteral(" is an isolated PHP version, starting services only..."));
  }
  runBrew(QStringLiteral("services start ") + shellQuote(formula), true);
  // Only the primary version may take the shared socket; an isolated version started later leaves
  // it pointing at the primary one.
  if (primary && environment.valetSupportsIsolation) {
    linkValetSocket(version);
  }
}

QString InternalSwitcher::defaultPoolPath(const QString& version) {
  return Paths::etcPath() + QStringLiteral("/php/") + version +
         QStringLiteral("/php-fpm.d/www.conf");
}

QString InternalSwitcher::disabledPoolPath(const QString& version) {
  return defaultPoolPath(version) + QStringLiteral(".disabled-by-corvane");
}

QString InternalSwitcher::versionSocketPath(const QString& version) {
  // The dot is dropped from the version, so 8.3 gives `valet83.sock`.
  return Paths::homePath() + QStringLiteral("/.config/valet/valet") + withoutDots(version) +
         QStringLiteral(".sock");
}

QString InternalSwitcher::valetSocketPath() {
  return Paths::homePath() + QStringLiteral("/.config/valet/valet.sock");
}

QString InternalSwitcher::formulaOf(const QString& version) const {
  return phpFormulaName(version, environment.aliasVersion);
}

// The paths are quoted whole, so the home folder is written out instead of "~"; the dialect's
// options replace an existing link rather than creating one inside what it points to.
void InternalSwitcher::linkValetSocket(const QString& version) const {
  // The target comes first and the link second, so `valet.sock` leads to `valet83.sock` for 8.3. A
  // symbolic link can be made before its target exists, so this need not wait for PHP-FPM to
  // create the socket.
  ActiveShell::shared()->runQuietly(
      QStringLiteral("ln ") + PlatformDialect::symlinkReplaceOptions() + QLatin1Char(' ') +
      shellQuote(versionSocketPath(version)) + QLatin1Char(' ') + shellQuote(valetSocketPath()));
  Log::info(QStringLiteral("Symlinked new socket version (valet") + withoutDots(version) +
            QStringLiteral(".sock → valet.sock)."));
}
