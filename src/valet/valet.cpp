/*
 * Keeps the process-wide picture of Valet: version, configuration, feature bits and the last
 * scan's sites and proxies, each swapped whole while readers keep the snapshot they loaded. The
 * version has to be set before validateVersion, which also switches on the features.
 * loadConfiguration has to succeed before reloadSites can find sites or notifyAboutUnsupportedTLD
 * can judge the domain. A scan collects everything first and publishes it in one store. Replacing
 * a single site or proxy rebuilds that snapshot under the same mutex, so it cannot write back a
 * list that a scan has just superseded.
 */
#include "valet/valet.h"

#include "base/alerts/better_alert.h"
#include "base/files/active_file_system.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "base/settings/preferences.h"
#include "base/text/json_decoding.h"
#include "base/text/version_compare.h"
#include "php/php_installation.h"
#include "valet/demo/demonstration_interactor.h"
#include "valet/demo/fake_domain_scanner.h"
#include "valet/valet_proxy.h"
#include "valet/valet_scanner.h"
#include "valet/valet_site.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// By folder, comparing code points of the canonically composed paths: no locale rules, so
// "/srv/Zeta" comes before "/srv/alpha". Stable, so equal folders keep the scanner's order.
ValetSites sortedByFolder(const ValetSites& sites) {
  // The keys are UTF-32 because QString compares UTF-16 units, where U+1F600 (first unit D83D)
  // would sort before U+FF21 although its code point is higher. Each key is computed once, not
  // again in every comparison.
  std::vector<std::pair<std::u32string, std::shared_ptr<const ValetSite>>> keyed;
  keyed.reserve(static_cast<std::size_t>(sites.size()));
  for (const auto& site : sites) {
    keyed.emplace_back(site->absolutePath.normalized(QString::NormalizationForm_C).toStdU32String(),
                       site);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  ValetSites sorted;
  sorted.reserve(sites.size());
  for (auto& entry : keyed) {
    sorted.append(std::move(entry.second));
  }
  return sorted;
}

// The match is by pointer, not by content, so `previous` has to be the very object taken from the
// published list. The list comes in by value: writing to it detaches the copy and leaves the
// snapshot that readers hold untouched.
template <class Entry>
QList<std::shared_ptr<const Entry>> withReplacement(QList<std::shared_ptr<const Entry>> list,
                                                    const std::shared_ptr<const Entry>& previous,
                                                    std::shared_ptr<const Entry> updated) {
  const qsizetype index = list.indexOf(previous);
  if (index >= 0) {
    list[index] = std::move(updated);
  }
  return list;
}

}  // namespace

Valet::Configuration Valet::Configuration::decode(const QByteArray& json) {
  const QJsonObject root = Json::parseObject(json);
  Configuration result;
  result.tld = Json::requireString(root, QStringLiteral("tld"));
  result.paths =
      Json::stringList(Json::requireMember(root, QStringLiteral("paths")), QStringLiteral("paths"));
  result.loopback = Json::optionalString(root, QStringLiteral("loopback"));
  result.defaultSite = Json::optionalString(root, QStringLiteral("default"));
  return result;
}

Valet& Valet::shared() {
  // The language runs this initializer once even when threads race here, and the others wait until
  // the facts and any demonstration scanner are in place. Nothing called inside it may call
  // shared() again, as re-entering a static's initializer is undefined.
  static Valet& instance = []() -> Valet& {
    // Lives as long as the process: background jobs still running at exit read it.
    static Valet* const made = new Valet;
    // Never deleted, so the PHP side holds it without owning it.
    ActiveValetFacts::install(std::shared_ptr<ValetFacts>(std::shared_ptr<void>(), made));
    installMarketingModeScanner();
    return *made;
  }();
  return instance;
}

bool Valet::installMarketingModeScanner() {
  if (!qEnvironmentVariableIsSet("CORVANE_MARKETING_MODE")) {
    return false;
  }
  Log::info(QStringLiteral("Using a fake list of sites for Marketing Mode!"));
  ValetScanner::install(std::make_shared<FakeDomainScanner>());
  installDemonstrationInteractor();
  return true;
}

std::optional<VersionNumber> Valet::version() const {
  if (const auto value = installedVersion.load()) {
    return *value;
  }
  return std::nullopt;
}

void Valet::setVersion(const VersionNumber& value) {
  installedVersion.store(std::make_shared<const VersionNumber>(value));
}

std::shared_ptr<const Valet::Configuration> Valet::config() const {
  return configuration.load();
}

void Valet::loadConfiguration() {
  try {
    const QString text = ActiveFileSystem::shared()->readString(configurationPath());
    auto decoded = std::make_shared<const Configuration>(Configuration::decode(text.toUtf8()));
    // Reached only when reading and decoding both succeeded, since a failure in either throws past
    // it; a broken file therefore never replaces a good configuration.
    configuration.store(std::move(decoded));
  } catch (const std::exception& error) {
    Log::error(configurationPath() + QStringLiteral(": ") + QString::fromUtf8(error.what()));
  }
}

QList<Valet::FeatureFlag> Valet::features() const {
  QList<FeatureFlag> flags;
  if (hasFeature(FeatureFlag::isolatedSites)) {
    flags.append(FeatureFlag::isolatedSites);
  }
  return flags;
}

// Each flag is one bit: isolatedSites is enumerator 0, so its mask is 1U << 0 = 1. With
// featureBits at 0 the test gives false, and after the fetch_or in evaluateFeatureSupport it gives
// true.
bool Valet::hasFeature(FeatureFlag flag) const {
  return (featureBits.load() & bit(flag)) != 0;
}

bool Valet::isolatesSites() const {
  return hasFeature(FeatureFlag::isolatedSites);
}

void Valet::evaluateFeatureSupport() {
  const auto installed = version();
  if (!installed) {
    // The start-up never gets here without a version; say so rather than guess a major.
    Log::warning(QStringLiteral("The version of Valet is not known; its features stay off."));
    return;
  }
  switch (installed->major) {
    case 3:
    case 4:
      Log::info(
          QStringLiteral("You are running Valet v%1. Support for site isolation is available.")
              .arg(installed->major));
      featureBits.fetch_or(bit(FeatureFlag::isolatedSites));
      break;
    case 2:
      Log::info(
          QStringLiteral("You are running Valet v2. Support for site isolation is disabled."));
      break;
    default:
      Log::error(QStringLiteral("This version of Valet is not supported."));
      break;
  }
}

void Valet::validateVersion() {
  // Comes before the returns below, so the features are settled whichever way the version check
  // ends.
  evaluateFeatureSupport();
  const auto installed = version();
  if (!installed) {
    return;
  }
  const QString text = installed->text();
  const QString minimum = recommendedMinimumVersion();
  // Equal counts as recent enough: 2.16.2 passes, while 2.16.1 goes on to the warning and the
  // alert.
  if (versionCompare(text, minimum) != std::strong_ordering::less) {
    Log::info(QStringLiteral("Valet version ") + text +
              QStringLiteral(" is recent enough, OK (recommended: ") + minimum +
              QStringLiteral(")"));
    return;
  }
  Log::warning(QStringLiteral("Valet version ") + text +
               QStringLiteral(" is too old! (recommended: ") + minimum + QStringLiteral(")"));
  // The text is captured by value because the alert may run after this function has returned.
  Jobs::onMainThread([text] { showMinimumVersionAlert(text); });
}

void Valet::notifyAboutUnsupportedTLD() const {
  const auto loaded = config();
  // Without a configuration there is no domain to judge; the start-up reports that itself.
  if (!loaded || loaded->tld == QLatin1String("test")) {
    return;
  }
  if (!Preferences::shared().isEnabled(PreferenceName::warnAboutNonStandardTLD)) {
    return;
  }
  Jobs::onMainThread([] { showUnsupportedTldAlert(); });
}

int Valet::showMinimumVersionAlert(const QString& installedVersion) {
  return BetterAlert()
      .withInformation("alert.min_valet_version.title",
                       AlertText(QStringLiteral("alert.min_valet_version.info"),
                                 {installedVersion, recommendedMinimumVersion()}))
      .withPrimary("generic.ok")
      .show();
}

int Valet::showUnsupportedTldAlert() {
  return BetterAlert()
      .withInformation("alert.warnings.tld_issue.title", "alert.warnings.tld_issue.subtitle",
                       "alert.warnings.tld_issue.description")
      .withPrimary("generic.ok")
      .withTertiary("alert.do_not_tell_again",
                    [](BetterAlertVC& alert) {
                      // notifyAboutUnsupportedTLD reads this preference and returns early once it
                      // is false. The action closes the alert itself, with the response of the
                      // third button.
                      Preferences::shared().update(PreferenceName::warnAboutNonStandardTLD, false);
                      alert.closeWithResponse(ModalResponse::thirdButton);
                    })
      .show();
}

bool Valet::hasPlatformIssues() {
  const ShellOutput output = ActiveShell::shared()->capture(QStringLiteral("valet --version"));
  // The answer rests on this text alone; the exit status of the command is not looked at.
  return output.out.contains(QLatin1String("Composer detected issues in your platform"));
}

Valet::BusyClaim::~BusyClaim() {
  // A claim that was moved from, or that never got the flag, has no owner and must not clear it:
  // another scan may be holding it.
  if (owner) {
    owner->busy.store(false);
  }
}

Valet::BusyClaim Valet::claimBusy() {
  // The exchange succeeds only if the flag still equals this false; on failure it writes the
  // current value here, so the variable cannot be reused for a second try.
  bool expected = false;
  if (busy.compare_exchange_strong(expected, true)) {
    return BusyClaim(this);
  }
  return BusyClaim();
}

ValetSites Valet::sites() const {
  return scanned.load()->sites;
}

QStringList Valet::isolatedPhpVersions() const {
  QStringList versions;
  // One entry per isolated site, in list order and without merging: two sites isolated to 8.1 give
  // "8.1" twice.
  for (const auto& site : sites()) {
    if (site->isolatedPhpVersion) {
      versions.append(site->isolatedPhpVersion->versionNumber.shortText());
    }
  }
  return versions;
}

ValetProxies Valet::proxies() const {
  return scanned.load()->proxies;
}

void Valet::reloadSites() {
  const BusyClaim claim = claimBusy();
  if (!claim) {
    return;
  }
  const auto scanner = ValetScanner::active();
  // Taken once, so the folders and the default site come from the same configuration even if
  // loadConfiguration stores a new one during the scan.
  const auto loaded = config();
  ScannedDomains domains;
  // Without a configuration the site list stays empty, but the proxies are still scanned and the
  // result still published.
  if (loaded) {
    domains.sites = sortedByFolder(scanner->resolveSites(loaded->paths));
  }
  domains.proxies =
      scanner->resolveProxies(Paths::homePath() + QStringLiteral("/.config/valet/Nginx"));
  if (loaded && loaded->defaultSite) {
    // Done after the sorting, which would otherwise move the default site away from the front. A
    // default that gives no site is left out.
    if (auto site = scanner->resolveSite(*loaded->defaultSite)) {
      domains.sites.prepend(std::move(site));
    }
  }
  // Counted before publish, which takes the lists by move and leaves nothing reliable to count
  // here.
  Log::info(QString::number(domains.sites.size()) + QStringLiteral(" sites & ") +
            QString::number(domains.proxies.size()) +
            QStringLiteral(" proxies have been scanned."));
  publish(std::move(domains));
}

void Valet::publish(ScannedDomains domains) {
  // Readers need no lock, as the store is atomic. The lock is for replaceSite and replaceProxy:
  // without it a scan stored between their load and their store would be overwritten by the older
  // lists.
  const std::lock_guard lock(publication);
  scanned.store(std::make_shared<const ScannedDomains>(std::move(domains)));
}

void Valet::replaceSite(const std::shared_ptr<const ValetSite>& previous,
                        std::shared_ptr<const ValetSite> updated) {
  const std::lock_guard lock(publication);
  const auto current = scanned.load();
  // The snapshot is immutable, so a new one is built with the proxies carried over as they are.
  // When `previous` is gone the same entries are stored again.
  scanned.store(std::make_shared<const ScannedDomains>(ScannedDomains{
      withReplacement(current->sites, previous, std::move(updated)), current->proxies}));
}

void Valet::replaceProxy(const std::shared_ptr<const ValetProxy>& previous,
                         std::shared_ptr<const ValetProxy> updated) {
  // Held from the load to the store, as in replaceSite: two replacements at once would otherwise
  // both start from the same lists, and the later store would drop the earlier change.
  const std::lock_guard lock(publication);
  const auto current = scanned.load();
  scanned.store(std::make_shared<const ScannedDomains>(ScannedDomains{
      current->sites, withReplacement(current->proxies, previous, std::move(updated))}));
}
