#include "valet/valet.h"

#include "base/active_file_system.h"
#include "base/active_shell.h"
#include "base/better_alert.h"
#include "base/jobs.h"
#include "base/json_decoding.h"
#include "base/log.h"
#include "base/preferences.h"
#include "base/version_compare.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {}  // namespace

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
  // The demonstration-mode scanner will be chosen here, once, when the site scan joins.
  static Valet instance;
  return instance;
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

bool Valet::hasFeature(FeatureFlag flag) const {
  return (featureBits.load() & bit(flag)) != 0;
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
  evaluateFeatureSupport();
  const auto installed = version();
  if (!installed) {
    return;
  }
  const QString text = installed->text();
  const QString minimum = recommendedMinimumVersion();
  if (versionCompare(text, minimum) != std::strong_ordering::less) {
    Log::info(QStringLiteral("Valet version ") + text +
              QStringLiteral(" is recent enough, OK (recommended: ") + minimum +
              QStringLiteral(")"));
    return;
  }
  Log::warning(QStringLiteral("Valet version ") + text +
               QStringLiteral(" is too old! (recommended: ") + minimum + QStringLiteral(")"));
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
                      Preferences::shared().update(PreferenceName::warnAboutNonStandardTLD, false);
                      alert.closeWithResponse(ModalResponse::thirdButton);
                    })
      .show();
}

bool Valet::hasPlatformIssues() {
  const ShellOutput output = ActiveShell::shared()->capture(QStringLiteral("valet --version"));
  return output.out.contains(QLatin1String("Composer detected issues in your platform"));
}

Valet::BusyClaim::~BusyClaim() {
  if (owner) {
    owner->busy.store(false);
  }
}

Valet::BusyClaim Valet::claimBusy() {
  bool expected = false;
  if (busy.compare_exchange_strong(expected, true)) {
    return BusyClaim(this);
  }
  return BusyClaim();
}
