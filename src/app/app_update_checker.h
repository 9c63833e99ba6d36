#pragma once

#include "base/text/app_version.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Looks for a newer release by reading the version line of the application's cask file and
// tells the user what it found. The downloaded text is only matched against the version
// pattern, never run; the upgrade command is shown as text for the user to run.
class AppUpdateChecker {
public:
  // The running release's short version and build number.
  struct RunningRelease {
    QString shortVersion;
    QString bundleVersion;
  };

  // The cask files read; an empty address means the build names none.
  struct CaskAddresses {
    QUrl stable;
    QUrl dev;
  };

  struct Dependencies {
    std::optional<RunningRelease> running;   // App::shortVersion(), App::bundleVersion()
    std::function<bool()> caskTapInstalled;  // HomebrewDiagnostics::customCaskInstalled
    std::optional<CaskAddresses> casks;      // Constants::stableCaskUrl(), devCaskUrl()
  };

  explicit AppUpdateChecker(Dependencies dependencies = {});

  // "1.2 (345)".
  QString version() const;
  // A development build reads the development cask and upgrades through it.
  bool isDev() const;

  // Blocks on the shell: background jobs only. In the background form nothing but the newer-
  // version alert is shown, and the preference "backgroundUpdateCheck" may skip the check. A
  // build without a cask address skips every check with one info line.
  void checkIfNewerVersionIsAvailable(bool initiatedFromBackground) const;

  // The standard output of "curl -s ... | grep version"; with `constrained`, limited to five
  // seconds. Blocks.
  QString retrieveVersionFromCask(bool constrained) const;

  // The release that the cask's one version stanza (version "6.1.0,1450") names. Nothing for
  // any other text: empty, an error page, several different versions.
  static std::optional<AppVersion> latestFromCask(const QString& reply);

  // Compares, logs the outcome and starts the alert it calls for. Both builds, when present,
  // must be whole numbers that fit 64 bits (see comparable()).
  void compareVersions(const AppVersion& current, const AppVersion& latest,
                       bool initiatedFromBackground) const;
  // True when the builds differ and the case has been handled.
  bool compareBuilds(const AppVersion& current, const AppVersion& latest,
                     bool initiatedFromBackground) const;
  static bool comparable(const AppVersion& release);

  // Each starts a job on the main thread that shows its alert, and returns at once.
  void showNewerVersionAlert(const AppVersion& latest) const;
  void showLatestVersionAlert() const;
  void showCannotCheckAlert() const;

  // The releases page followed by "/tag/v", the release and, for a development build, "-dev".
  QUrl releaseNotesUrl(const AppVersion& latest) const;
  // "6.1.0_1450"; "6.1.0_0" without a build.
  static QString tag(const AppVersion& release);

private:
  // The cask file this build reads: the development one for a development build.
  const QUrl& caskAddress() const;

  RunningRelease running;
  std::function<bool()> caskTapInstalled;
  CaskAddresses casks;
};
