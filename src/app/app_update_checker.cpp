/*
 * Compares the running release with the one a cask file announces and reports the result in the
 * log and in alerts. The cask is fetched through the shell, reduced to a single version and
 * compared first by version, then by build number. A newer release is shown however the check
 * began, while the other results raise an alert only when the check did not start in the
 * background. Alerts are handed to the main thread with copies of their texts, so they need
 * nothing from the checker afterwards.
 */
#include "app/app_update_checker.h"

#include "app/app.h"
#include "app/ui_interfaces/url_opener.h"
#include "base/alerts/better_alert.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/process/active_shell.h"
#include "base/process/shell_quote.h"
#include "base/settings/preferences.h"
#include "base/text/constants.h"
#include "base/text/version_compare.h"
#include "homebrew/homebrew_diagnostics.h"

#include <QRegularExpression>
#include <QSet>

#include <utility>

namespace {

// Gives nothing for a missing build and for text that is not wholly a number or overflows 64 bits:
// "345" gives 345, "34b" nothing.
std::optional<qint64> buildNumber(const std::optional<QString>& build) {
  if (!build) {
    return std::nullopt;
  }
  bool ok = false;
  const qint64 value = build->toLongLong(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

void openAddress(const QUrl& address) {
  ActiveUrlOpener::shared()->open(address);
}

}  // namespace

AppUpdateChecker::AppUpdateChecker(Dependencies dependencies)
    : running(
          dependencies.running.value_or(RunningRelease{App::shortVersion(), App::bundleVersion()})),
      caskTapInstalled(std::move(dependencies.caskTapInstalled)),
      casks(dependencies.casks.value_or(
          CaskAddresses{Constants::stableCaskUrl(), Constants::devCaskUrl()})) {
  // Only the function is stored here; it is called when an alert about a newer version is put
  // together.
  if (!caskTapInstalled) {
    caskTapInstalled = &HomebrewDiagnostics::customCaskInstalled;
  }
}

QString AppUpdateChecker::version() const {
  return running.shortVersion + QStringLiteral(" (") + running.bundleVersion + QStringLiteral(")");
}

// Searches the combined text, so "-dev" in either the short or the bundle version counts. The
// answer selects the cask, the upgrade command and the ending of the release notes address, which
// keeps the three consistent.
bool AppUpdateChecker::isDev() const {
  return version().contains(QStringLiteral("-dev"));
}

const QUrl& AppUpdateChecker::caskAddress() const {
  return isDev() ? casks.dev : casks.stable;
}

void AppUpdateChecker::checkIfNewerVersionIsAvailable(bool initiatedFromBackground) const {
  // Only a published build knows where its releases are announced; any other would fail on
  // every start.
  if (caskAddress().isEmpty()) {
    Log::info(
        QStringLiteral("This build names no address for updates. No check will be "
                       "performed."));
    return;
  }
  // The preference governs background checks only; a check the user asks for runs even when
  // automatic ones are switched off.
  if (initiatedFromBackground) {
    if (!Preferences::shared().isEnabled(PreferenceName::automaticBackgroundUpdateCheck)) {
      Log::info(QStringLiteral("Automatic updates are disabled. No check will be performed."));
      return;
    }
    Log::info(QStringLiteral("Automatic updates are enabled, a check will be performed."));
  }
  const std::optional<AppVersion> latest =
      latestFromCask(retrieveVersionFromCask(initiatedFromBackground));
  const std::optional<AppVersion> current =
      AppVersion::from(running.shortVersion + QLatin1Char('_') + running.bundleVersion);
  // A failed download ends here too: it leaves an empty reply, in which no version is found.
  // Builds that are not numbers are turned away now, because compareBuilds would otherwise count
  // them as 0.
  if (!latest || !current || !comparable(*latest) || !comparable(*current)) {
    Log::error(QStringLiteral("We couldn't check for updates!"));
    if (!initiatedFromBackground) {
      showCannotCheckAlert();
    }
    return;
  }
  compareVersions(*current, *latest, initiatedFromBackground);
}

// Waits for the command to finish. A background check gives curl at most five seconds, a requested
// one sets no such limit. With -s curl prints no error, so a failure shows only as missing output,
// and the web server's error page may come through as if it were the cask.
QString AppUpdateChecker::retrieveVersionFromCask(bool constrained) const {
  if (caskAddress().isEmpty()) {
    return {};
  }
  const QString command =
      (constrained ? QStringLiteral("curl -s --max-time 5 ") : QStringLiteral("curl -s ")) +
      shellQuote(caskAddress().toString(QUrl::FullyEncoded)) + QStringLiteral(" | grep version");
  return ActiveShell::shared()->capture(command).out;
}

// Accepts a reply only if it names exactly one distinct version. The line version "1.3_350" yields
// 1.3_350, and the closing quote must match the opening one. The same version repeated still
// counts as one, because the set drops duplicates; two different versions, or none, give nothing
// rather than a guess.
std::optional<AppVersion> AppUpdateChecker::latestFromCask(const QString& reply) {
  // The stanza as a cask file writes it; a line that merely mentions a version (an XML
  // declaration, a page of the web server) is not one.
  static const QRegularExpression stanza(QStringLiteral(R"(^\s*version\s+(["'])([^"'\s]+)\1\s*$)"),
                                         QRegularExpression::MultilineOption);
  QSet<QString> named;
  QRegularExpressionMatchIterator matches = stanza.globalMatch(reply);
  while (matches.hasNext()) {
    named.insert(matches.next().captured(2));
  }
  if (named.size() != 1) {
    return std::nullopt;
  }
  return AppVersion::from(*named.cbegin());
}

// A release without a build passes, since it can still be compared by version alone.
bool AppUpdateChecker::comparable(const AppVersion& release) {
  return !release.build || buildNumber(release.build).has_value();
}

void AppUpdateChecker::compareVersions(const AppVersion& current, const AppVersion& latest,
                                       bool initiatedFromBackground) const {
  // The latest release is the left operand, so a positive order means it is newer: 1.3 against a
  // running 1.2.
  const std::strong_ordering order = versionCompare(latest.version, current.version);
  if (order > 0) {
    Log::info(QStringLiteral("There is a newer version (") + latest.version +
              QStringLiteral(") available! (") + tag(latest) + QStringLiteral(" > ") +
              tag(current) + QStringLiteral(")"));
    showNewerVersionAlert(latest);
    return;
  }
  if (order == 0) {
    // Builds decide only between equal versions that both have one. If either lacks it, or the
    // builds are equal, control falls through to the report that the versions match.
    if (current.build && latest.build && compareBuilds(current, latest, initiatedFromBackground)) {
      return;
    }
    Log::info(QStringLiteral("The installed version (") + tag(current) +
              QStringLiteral(") matches the latest release (") + tag(latest) +
              QStringLiteral(")."));
  } else {
    Log::info(QStringLiteral("You are running a newer version of Corvane (") + tag(current) +
              QStringLiteral(" > ") + tag(latest) + QStringLiteral(")."));
  }
  if (!initiatedFromBackground) {
    showLatestVersionAlert();
  }
}

// Returns true when the builds differ and the outcome has been reported here, false when they are
// equal and the caller must report it. Builds are compared as numbers, so 99 is older than 100,
// which a comparison as text would reverse.
bool AppUpdateChecker::compareBuilds(const AppVersion& current, const AppVersion& latest,
                                     bool initiatedFromBackground) const {
  const qint64 currentBuild = buildNumber(current.build).value_or(0);
  const qint64 latestBuild = buildNumber(latest.build).value_or(0);
  if (currentBuild < latestBuild) {
    Log::info(QStringLiteral("There is a newer build of Corvane available! (") + tag(latest) +
              QStringLiteral(" > ") + tag(current) + QStringLiteral(")"));
    showNewerVersionAlert(latest);
    return true;
  }
  if (currentBuild == latestBuild) {
    return false;
  }
  Log::info(QStringLiteral("You are running a newer build of Corvane (") + tag(current) +
            QStringLiteral(" > ") + tag(latest) + QStringLiteral(")."));
  if (!initiatedFromBackground) {
    showLatestVersionAlert();
  }
  return true;
}

void AppUpdateChecker::showNewerVersionAlert(const AppVersion& latest) const {
  const QString upgrade =
      isDev() ? QStringLiteral("brew upgrade corvane-dev") : QStringLiteral("brew upgrade corvane");
  const AlertText source =
      caskTapInstalled() ? AlertText(QStringLiteral("updater.installation_source.brew"), {upgrade})
                         : AlertText(QStringLiteral("updater.installation_source.direct"));
  const QString release = latest.version + QStringLiteral(" (") +
                          latest.build.value_or(QStringLiteral("???")) + QStringLiteral(")");
  const QUrl notes = releaseNotesUrl(latest);
  Jobs::onMainThread([source, release, notes] {
    BetterAlert()
        .withInformation(
            AlertText(QStringLiteral("updater.alerts.newer_version_available.title"), {release}),
            QStringLiteral("updater.alerts.newer_version_available.subtitle"), source)
        .withPrimary(QStringLiteral("updater.alerts.buttons.release_notes"),
                     [notes](BetterAlertVC& alert) {
                       // Both buttons close the alert with the same response, so the response does
                       // not tell whether the notes were opened.
                       alert.closeWithResponse(1);
                       openAddress(notes);
                     })
        .withTertiary(QStringLiteral("updater.alerts.buttons.dismiss"),
                      [](BetterAlertVC& alert) { alert.closeWithResponse(1); })
        .show();
  });
}

void AppUpdateChecker::showLatestVersionAlert() const {
  const QString shortVersion = running.shortVersion;
  Jobs::onMainThread([shortVersion] {
    BetterAlert()
        .withInformation(
            QStringLiteral("updater.alerts.is_latest_version.title"),
            AlertText(QStringLiteral("updater.alerts.is_latest_version.subtitle"), {shortVersion}))
        .withPrimary(QStringLiteral("generic.ok"))
        .show();
  });
}

void AppUpdateChecker::showCannotCheckAlert() const {
  const QString fullVersion = version();
  Jobs::onMainThread([fullVersion] {
    BetterAlert()
        .withInformation(
            QStringLiteral("updater.alerts.cannot_check_for_update.title"),
            QStringLiteral("updater.alerts.cannot_check_for_update.subtitle"),
            AlertText(QStringLiteral("updater.alerts.cannot_check_for_update.description"),
                      {fullVersion}))
        .withPrimary(QStringLiteral("generic.ok"))
        .withTertiary(QStringLiteral("updater.alerts.buttons.releases_on_github"),
                      [](BetterAlertVC&) { openAddress(Constants::releasesUrl()); })
        .show();
  });
}

// For a development build, "-dev" follows the displayed version at the very end of the address.
// Strict parsing makes a malformed address an invalid QUrl instead of silently correcting it.
QUrl AppUpdateChecker::releaseNotesUrl(const AppVersion& latest) const {
  QString address = Constants::releasesUrl().toString(QUrl::FullyEncoded) +
                    QStringLiteral("/tag/v") + latest.displayVersion();
  if (isDev()) {
    address += QStringLiteral("-dev");
  }
  return QUrl(address, QUrl::StrictMode);
}

// Used for log lines only. A missing build is written as 0, so 1.3 without one reads "1.3_0".
QString AppUpdateChecker::tag(const AppVersion& release) {
  return release.version + QLatin1Char('_') + release.build.value_or(QStringLiteral("0"));
}
