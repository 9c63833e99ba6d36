#include "php/php_env.h"

#include "base/files/active_file_system.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/preferences.h"
#include "base/text/constants.h"
#include "base/text/version_compare.h"
#include "homebrew/homebrew.h"
#include "homebrew/linked_php_formula.h"
#include "php/php_alias_version.h"
#include "php/php_helper.h"
#include "php/valet_facts.h"

#include <algorithm>

namespace {

// An unreadable Valet version and a major number absent from the table both give an empty set.
// detectPhpVersions() then files every extracted version as incompatible, and only the alias
// version can still become available.
QSet<QString> supportedBy(const ValetFacts& valet) {
  const std::optional<VersionNumber> version = valet.version();
  if (!version) {
    return {};
  }
  return Constants::validPhpVersionsByValetMajor().value(static_cast<int>(version->major));
}

// "php@8.1" names 8.1: the text after the first "php@", up to the next one.
QString versionOfListingLine(const QString& line) {
  const QString rest = line.mid(4);
  const qsizetype next = rest.indexOf(QLatin1String("php@"));
  return next < 0 ? rest : rest.left(next);
}

// The folder is appended to the opt path as it is, so callers pass it with its leading slash.
bool hasPhpBinary(const QString& formulaFolder) {
  return ActiveFileSystem::shared()->fileExists(Paths::optPath() + formulaFolder +
                                                QStringLiteral("/bin/php"));
}

// Set by readInBackground() before the shared environment is made.
bool readsInBackground = false;

}  // namespace

PhpEnv& PhpEnv::shared() {
  // Lives as long as the process: background jobs still running when the event loop ends read it.
  static PhpEnv* const instance = [] {
    // The flag is read just once, inside the static's initializer, so setting it after the first
    // use of shared() changes nothing. Threads that arrive during the initialization wait for it
    // to finish.
    PhpEnv* const made = readsInBackground ? new PhpEnv(BackgroundRead{}) : new PhpEnv;
    // Never deleted, so Homebrew's side holds it without owning it.
    ActiveLinkedPhpFormula::install(
        std::shared_ptr<LinkedPhpFormula>(std::shared_ptr<void>(), made));
    return made;
  }();
  return *instance;
}

// Goes through currentInstall(), so it can block while the first background read is still running.
QString PhpEnv::linkedPhpFormulaName() const {
  const auto installation = currentInstall();
  return installation ? installation->formula() : QStringLiteral("php");
}

void PhpEnv::readInBackground() {
  readsInBackground = true;
  shared();
}

// installationSet keeps its default of true here, so currentInstall() goes straight to the
// snapshot and leaves firstRead, which holds no result, untouched.
PhpEnv::PhpEnv()
    : detected(std::make_shared<const DetectedVersions>()),
      activeInstallation(std::make_shared<const ActivePhpInstallation>()),
      alias(std::make_shared<const PhpAlias>()) {
}

PhpEnv::PhpEnv(BackgroundRead)
    : detected(std::make_shared<const DetectedVersions>()),
      alias(std::make_shared<const PhpAlias>()) {
  // Sends readers to firstRead, because activeInstallation is still empty in this mode.
  installationSet.store(false);
  firstRead = Jobs::run([] { return std::make_shared<const ActivePhpInstallation>(); },
                        JobPriority::userInitiated)
                  .share();
}

// The acquire load pairs with the release store in setCurrentInstall(): a thread that sees true
// also sees the installation stored before it.
std::shared_ptr<const ActivePhpInstallation> PhpEnv::currentInstall() const {
  if (installationSet.load(std::memory_order_acquire)) {
    return activeInstallation.load();
  }
  return firstRead.get();
}

// The installation is stored before the flag. In the other order a reader could find the flag set
// and still load the empty snapshot. The background result is never copied into
// activeInstallation, so a slow first read cannot overwrite what was set here.
void PhpEnv::setCurrentInstall(std::shared_ptr<const ActivePhpInstallation> installation) {
  activeInstallation.store(std::move(installation));
  installationSet.store(true, std::memory_order_release);
}

// The fixed answer applies to this accessor alone; detectPhpVersions() reads the stored alias
// directly.
std::optional<QString> PhpEnv::phpAliasVersion() const {
  if (Homebrew::fake) {
    return QStringLiteral("8.2");
  }
  return alias.load()->version;
}

void PhpEnv::determinePhpAlias() {
  const ShellOutput output =
      ActiveShell::shared()->capture(Paths::brew() + QStringLiteral(" info php --json"));
  const std::optional<QList<HomebrewPackage>> packages =
      HomebrewPackage::fromBrewOutput(output.out);
  // Both early returns leave the previous snapshot in place, so a failed query does not erase an
  // alias that was read before.
  if (!packages) {
    return;
  }
  if (packages->isEmpty()) {
    Log::warning(QStringLiteral("Homebrew's package information of `php` holds no package."));
    return;
  }
  auto package = std::make_shared<const HomebrewPackage>(packages->first());
  const std::optional<QString> version = aliasVersionOf(*package);
  // Package and version are swapped in together, so a single load of the snapshot never pairs one
  // package with another's version.
  alias.store(std::make_shared<const PhpAlias>(PhpAlias{package, version}));
  if (version) {
    Log::info(QStringLiteral("[BREW] On your system, the `php` formula means version ") + *version +
              QStringLiteral("!"));
  }
}

void PhpEnv::detectPhpVersions(const ValetFacts& valet) {
  // The plain "php" folder does not pass the grep, which is why the alias version is added
  // separately below. Names with "php@" further in do pass and are dropped by
  // extractPhpVersions().
  const ShellOutput listing = ActiveShell::shared()->capture(
      QStringLiteral("ls ") + Paths::optPath() + QStringLiteral(" | grep php@"));
  const QSet<QString> extracted =
      extractPhpVersions(listing.out.split(QLatin1Char('\n')), true, true);
  const QSet<QString> supported = supportedBy(valet);

  // With 7.4, 8.1 and 8.2 extracted and 8.1 to 8.3 supported, 8.1 and 8.2 become available and 7.4
  // incompatible.
  QSet<QString> available = extracted & supported;
  // The plain php formula's version counts wherever Valet's table stands on it, as long as that
  // formula's php is there.
  const std::optional<QString> aliasVersion = alias.load()->version;
  if (aliasVersion && !available.contains(*aliasVersion) && hasPhpBinary(QStringLiteral("/php"))) {
    available.insert(*aliasVersion);
  }

  auto result = std::make_shared<DetectedVersions>();
  result->available = sortedNewestFirst(available);
  result->incompatible = sortedNewestFirst(extracted - supported);
  Log::info(QStringLiteral("The PHP versions that were detected are: ") +
            listText(result->available));
  Log::info(QStringLiteral("The PHP versions that were unsupported are: ") +
            listText(result->incompatible));
  for (const QString& version : std::as_const(result->available)) {
    // A version for which no installation is made stays in the available list, so a lookup by an
    // available version can find no entry.
    if (auto installation = PhpInstallation::make(version)) {
      result->installations.insert(version, std::move(installation));
    }
  }
  // Stored last, so readers keep the earlier lists while the installations are being read.
  detected.store(std::move(result));
}

QSet<QString> PhpEnv::extractPhpVersions(const QStringList& lines, bool checkBinaries,
                                         bool generateHelpers) {
  QSet<QString> result;
  for (const QString& line : lines) {
    if (!line.startsWith(QLatin1String("php@"))) {
      continue;
    }
    const QString version = versionOfListingLine(line);
    // Repeated and unknown versions are dropped before the disk is asked about a binary.
    if (result.contains(version) || !Constants::detectedPhpVersions().contains(version)) {
      continue;
    }
    if (checkBinaries && !hasPhpBinary(QStringLiteral("/php@") + version)) {
      continue;
    }
    result.insert(version);
  }
  // Runs before any split by Valet support, so incompatible versions get their script too.
  if (generateHelpers) {
    for (const QString& version : std::as_const(result)) {
      // Each script is written by a job of its own, which nobody here waits for.
      PhpHelper::deploy(version);
    }
  }
  return result;
}

// The relink clears its flag before it takes the lock here, so a waiter is either seen by that
// relink's end or sees the flag cleared and runs at once; it is never left behind.
void PhpEnv::Busy::afterRelink(std::function<void()> then) {
  {
    const std::lock_guard lock(waitingMutex);
    if (relinking.load()) {
      waiting.push_back(std::move(then));
      return;
    }
  }
  then();
}

void PhpEnv::Busy::relinkEnded() {
  std::vector<std::function<void()>> due;
  {
    const std::lock_guard lock(waitingMutex);
    due.swap(waiting);
  }
  for (const auto& then : due) {
    then();
  }
}

// Judges the installation already held and reads nothing anew: the caller must have set the fresh
// one first. On a mismatch, or without a version, the remembered preference stays as it was.
bool PhpEnv::validateSwitch(const QString& version) const {
  const auto installation = currentInstall();
  if (!installation || !installation->version() ||
      installation->version()->shortText() != version) {
    return false;
  }
  Log::info(QStringLiteral("Switching to version ") + version +
            QStringLiteral(" seems to have succeeded. Validation passed."));
  Log::info(QStringLiteral("Keeping track that this is the new version!"));
  ActiveUserDefaults::shared()->set(PreferenceKey::lastGlobalPhpVersion, version);
  return true;
}

// The comparison is strict, so equal versions compare false in both directions, as std::sort
// requires.
QStringList PhpEnv::sortedNewestFirst(const QSet<QString>& versions) {
  QStringList sorted(versions.cbegin(), versions.cend());
  std::sort(sorted.begin(), sorted.end(),
            [](const QString& a, const QString& b) { return versionCompare(a, b) > 0; });
  return sorted;
}

QString PhpEnv::listText(const QStringList& versions) {
  QStringList quoted;
  for (const QString& version : versions) {
    quoted.append(QLatin1Char('"') + version + QLatin1Char('"'));
  }
  return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}
