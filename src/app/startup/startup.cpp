/*
 * Builds a fixed list of checks, each a closure that returns true on failure, and runs them in
 * order until one fails. Texts and captured paths stay as they were when the list was made, while
 * files, command output and Valet's state are read afresh on each run. The order matters: the last
 * check reads the version that the one before it stores in Valet::shared(). The run belongs to a
 * background job, which hands a failure's alert to the main thread and waits there until it is
 * dismissed.
 */
#include "app/startup/startup.h"

#include "app/app.h"
#include "app/startup/environment_manager.h"
#include "base/alerts/better_alert.h"
#include "base/files/active_file_system.h"
#include "base/jobs/jobs.h"
#include "base/jobs/orderly_quit.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/platform_dialect.h"
#include "base/process/active_shell.h"
#include "base/text/localization.h"
#include "homebrew/homebrew_diagnostics.h"
#include "valet/valet.h"

namespace {

QString output(const QString& command) {
  // The exit status is not looked at: a command that fails counts by what it printed, which may be
  // nothing.
  return ActiveShell::shared()->capture(command).out;
}

bool fileExists(const QString& path) {
  return ActiveFileSystem::shared()->fileExists(path);
}

bool folderExists(const QString& path) {
  return ActiveFileSystem::shared()->directoryExists(path);
}

QString quoted(const QString& text) {
  return QLatin1Char('`') + text + QLatin1Char('`');
}

// A check whose alert has the texts of "<stem>.title", ".subtitle" and ".desc", the description
// filled with `arguments`, and the ordinary OK button.
EnvironmentCheck check(const char* stem, QString name, std::function<bool()> command,
                       const QStringList& arguments = {}) {
  const QString key = QString::fromLatin1(stem);
  return {std::move(command),
          std::move(name),
          localized(key + QStringLiteral(".title")),
          localized(key + QStringLiteral(".subtitle")),
          localized(key + QStringLiteral(".desc"), arguments),
          QString(),
          false};
}

// The one check that sets requiresAppRestart. Its alert has a quit button of its own and ends the
// process with status 1, so no retry follows.
EnvironmentCheck homebrewCheck() {
  const QString brew = Paths::brew();
  // Captured by value, because the closure runs long after this function has returned.
  return {[brew] { return !fileExists(brew); },
          quoted(brew) + QStringLiteral(" exists"),
          localized(QStringLiteral("alert.homebrew_missing.title")),
          localized(QStringLiteral("alert.homebrew_missing.subtitle")),
          localized(QStringLiteral("alert.homebrew_missing.info"),
                    {Startup::architectureLabel(App::architecture()), brew}),
          localized(QStringLiteral("alert.homebrew_missing.quit")),
          true};
}

EnvironmentCheck phpOptCheck() {
  const QString command = QStringLiteral("ls ") + Paths::optPath() + QStringLiteral(" | grep php");
  return check("startup.errors.php_opt", quoted(command) + QStringLiteral(" returned php result"),
               [command] { return !output(command).contains(QLatin1String("php")); },
               {Paths::optPath()});
}

EnvironmentCheck valetExecutableCheck() {
  const QString valet = Paths::valet();
  return check("startup.errors.valet_executable", QStringLiteral("`valet` binary exists"),
               [valet] {
                 // Fails only when both places lack the executable; either one is enough.
                 return !fileExists(valet) &&
                        !fileExists(QStringLiteral("~/.composer/vendor/bin/valet"));
               },
               {valet});
}

// sudo's rule file for `tool` must name the executable `path`.
EnvironmentCheck sudoersCheck(const char* stem, const QString& tool, const QString& path) {
  // For the tool `brew` this is the file `brew` in the sudoers folder. Its text must contain the
  // full path; when cat prints nothing, as for a missing file, the check fails as well.
  const QString file = PlatformDialect::sudoersFolder() + QLatin1Char('/') + tool;
  return check(stem, quoted(file) + QStringLiteral(" contains ") + tool,
               [file, path] { return !output(QStringLiteral("cat ") + file).contains(path); });
}

EnvironmentCheck servicesCheck() {
  return check("startup.errors.services_json_error",
               quoted(QStringLiteral("sudo ") + Paths::brew() + QStringLiteral(" services info")) +
                   QStringLiteral(" JSON loaded"),
               [] {
                 // The verdict comes from the dnsmasq call alone; the taps are loaded for the
                 // state they leave behind.
                 HomebrewDiagnostics::loadInstalledTaps();
                 return HomebrewDiagnostics::cannotLoadService(QStringLiteral("dnsmasq"));
               });
}

// Judged by this run's load: a configuration decoded by an earlier run must not let a file that
// has broken since pass a retry. Every successful load publishes a new snapshot.
EnvironmentCheck valetConfigurationCheck() {
  return check("startup.errors.valet_json_invalid", QStringLiteral("`config.json` was valid"), [] {
    Paths::detectComposerBinary();
    const auto before = Valet::shared().config();
    Valet::shared().loadConfiguration();
    const auto after = Valet::shared().config();
    // Null means that no configuration was ever decoded. An unchanged pointer means that this load
    // published nothing: if an earlier run left snapshot A and the file is broken now, both reads
    // give A and the check fails.
    return after == nullptr || after == before;
  });
}

EnvironmentCheck whichAliasCheck() {
  return check("startup.errors.which_alias_issue",
               QStringLiteral("`env: node` issue does not apply"), [] {
                 // Runs on every architecture, though only x86_64 can fail here. All three
                 // conditions must hold for a failure, so the error text alone is not enough.
                 const QString answer = output(QStringLiteral("which node"));
                 return App::architecture() == QLatin1String("x86_64") &&
                        fileExists(QStringLiteral("/usr/local/bin/which")) &&
                        answer.contains(QLatin1String("env: node: No such file or directory"));
               });
}

EnvironmentCheck composerPlatformCheck() {
  // The name has one grave accent only, as the console has always printed it.
  return check("startup.errors.global_composer_platform_issues",
               QStringLiteral("`no global composer issues"), [] {
                 // An answer that timed out is empty and passes here; the next check then fails on
                 // it, since no version can be read.
                 return EnvironmentManager::valetVersionOutput().contains(
                     QLatin1String("Composer detected issues in your platform"));
               });
}

// Judged by what Valet answers now, so that a version stored by an earlier run never lets a
// Valet that no longer answers pass a retry.
EnvironmentCheck valetVersionCheck() {
  return check("startup.errors.valet_version_unknown",
               QStringLiteral("`valet --version` was loaded"), [] {
                 const auto version =
                     EnvironmentManager::valetVersionFrom(EnvironmentManager::valetVersionOutput());
                 if (!version) {
                   return true;
                 }
                 // Must be stored before the check returns, as valetSupportedCheck() reads the
                 // version from there and not from the command.
                 Valet::shared().setVersion(*version);
                 return false;
               });
}

EnvironmentCheck valetSupportedCheck() {
  return check("startup.errors.valet_version_not_supported",
               QStringLiteral("valet version is supported"), [] {
                 const auto version = Valet::shared().version();
                 // No version fails too, and is tested first because the right side dereferences
                 // it. Major 4 passes, for example, while 5 is not in the list and fails.
                 return !version ||
                        !Startup::supportedValetMajorVersions().contains(version->major);
               });
}

}  // namespace

Startup::Startup(ProcessExit exitProcess) : list(makeChecks()), exit(std::move(exitProcess)) {
}

QList<EnvironmentCheck> Startup::makeChecks() {
  // Read once for both the label and the test, so the console names the very path that is looked
  // up.
  const QString php = Paths::php();
  return {
      homebrewCheck(),
      check("startup.errors.php_binary", quoted(php) + QStringLiteral(" exists"),
            [php] { return !fileExists(php); }, {php}),
      phpOptCheck(),
      valetExecutableCheck(),
      sudoersCheck("startup.errors.sudoers_brew", QStringLiteral("brew"), Paths::brew()),
      sudoersCheck("startup.errors.sudoers_valet", QStringLiteral("valet"), Paths::valet()),
      servicesCheck(),
      check("startup.errors.valet_not_installed",
            QStringLiteral("`.config/valet` not empty (Valet installed)"),
            [] { return !folderExists(QStringLiteral("~/.config/valet")); }),
      valetConfigurationCheck(),
      whichAliasCheck(),
      composerPlatformCheck(),
      valetVersionCheck(),
      valetSupportedCheck(),
  };
}

bool Startup::checkEnvironment() const {
  Log::info(QStringLiteral("[ARCH] The user is running Corvane with the architecture: ") +
            App::architecture());
  // The list order is also the order of the alerts: with several faults the user sees the first,
  // and the next one only on a later run.
  for (const auto& environmentCheck : list) {
    // A quit stops the checks between two of them; the run has then not passed.
    if (OrderlyQuit::shared().hasBegun()) {
      return false;
    }
    if (environmentCheck.command()) {
      Log::info(QStringLiteral("[FAIL] ") + environmentCheck.name);
      // Capturing by reference works because the call returns only after the alert is dismissed,
      // while this object and the list element still exist.
      Jobs::onMainThreadAndWait([this, &environmentCheck] { showFailureAlert(environmentCheck); });
      return false;
    }
    Log::info(QStringLiteral("[OK] ") + environmentCheck.name);
  }
  Log::info(QString(34, QLatin1Char('=')));
  Log::info(
      QStringLiteral("Corvane has determined the application has successfully passed all checks."));
  return true;
}

void Startup::showFailureAlert(const EnvironmentCheck& failed) const {
  BetterAlert alert;
  // The texts were localised when the list was made. They are marked as such so that they are not
  // looked up again as keys.
  alert.withInformation(AlertText::alreadyLocalized(failed.titleText),
                        AlertText::alreadyLocalized(failed.subtitleText),
                        AlertText::alreadyLocalized(failed.descriptionText));
  if (failed.requiresAppRestart) {
    // A copy, so the button's handler does not depend on this Startup object.
    const ProcessExit quit = exit;
    alert.withPrimary(AlertText::alreadyLocalized(failed.buttonText), [quit](BetterAlertVC& alert) {
      // With exitProcessNow this call does not return. A function that merely records the status
      // does, and the next line then closes the alert.
      quit(1);
      alert.closeWithResponse(ModalResponse::firstButton);  // unreached
    });
  } else {
    // Here the argument is a localisation key, unlike the finished texts above; buttonText is not
    // used in this branch.
    alert.withPrimary("generic.ok");
  }
  alert.show();
}

QString Startup::architectureLabel(const QString& architecture) {
  QString label = architecture;
  label.replace(QLatin1String("x86_64"), QLatin1String("Intel"));
  label.replace(QLatin1String("arm64"), QLatin1String("Apple Silicon"));
  return label;
}

const QList<qint64>& Startup::supportedValetMajorVersions() {
  // Built on the first call, which the language guards against concurrent callers. The reference
  // stays valid after the call because the list is static.
  static const QList<qint64> majors = {2, 3, 4};
  return majors;
}
