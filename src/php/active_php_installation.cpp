/*
 * Learns about the linked PHP by running php-config and php, and loads its configuration files.
 * The constructor's order matters: the version comes first, a broken installation stops there with
 * placeholder limits, and otherwise php.ini, the limits and the scanned ini files follow. Apart
 * from that, the class can check whether PHP-FPM is set up for Valet and raise an alert if it is
 * not.
 */
#include "php/active_php_installation.h"

#include "base/alerts/better_alert.h"
#include "base/files/active_file_system.h"
#include "base/files/tilde_expansion.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/process/active_command.h"
#include "base/process/active_shell.h"
#include "base/text/platform_regex.h"
#include "base/text/version_extractor.h"
#include "php/php_alias_version.h"
#include "php/php_configuration_file.h"
#include "php/php_env.h"

#include <QRegularExpression>

#include <exception>

namespace {

const QString unknownLimit = QStringLiteral("???");

// A version whose short text is "5.6" gives the folder "/php/5.6" under the etc path.
QString configurationFolder(const VersionNumber& version) {
  return Paths::etcPath() + QStringLiteral("/php/") + version.shortText();
}

QString runPhp(const QString& code) {
  return ActiveCommand::shared()->execute(Paths::php(), {QStringLiteral("-r"), code}, false);
}

bool isByteCount(const QString& output) {
  // Anchored, so the whole output has to fit: "128M" and "512" match, "1.5G" or a sentence does
  // not.
  static const QRegularExpression pattern =
      platformRegex(QRegularExpression::anchoredPattern(QStringLiteral("([0-9]*)(K|M|G|)")));
  return pattern.match(output).hasMatch();
}

}  // namespace

ActivePhpInstallation::ActivePhpInstallation() {
  determineVersion();
  // Returning early also guards the dereference of linkedVersion below, since a missing version
  // always sets `broken`.
  if (broken) {
    displayedLimits = Limits{unknownLimit, unknownLimit, unknownLimit};
    return;
  }
  const QString phpIni = configurationFolder(*linkedVersion) + QStringLiteral("/php.ini");
  readIniFile(phpIni, phpIni);
  // Filled by position, with upload before post, while the limits block on screen shows post
  // before upload; keep the two orders apart when editing.
  displayedLimits = Limits{getByteCount(QStringLiteral("memory_limit")),
                           getByteCount(QStringLiteral("upload_max_filesize")),
                           getByteCount(QStringLiteral("post_max_size"))};
  // Runs after php.ini has been read, so `files` follows the order in which PHP loads them, where
  // a later file can override an earlier one.
  readScannedIniFiles();
}

void ActivePhpInstallation::determineVersion() {
  // Output can hold a usable version and still count as broken, if it also contains "Warning" or
  // "Error". linkedVersion is then set all the same, so formula() still names that version.
  const QString output =
      ActiveCommand::shared()->execute(Paths::phpConfig(), {QStringLiteral("--version")}, true);
  if (const std::optional<QString> found = VersionExtractor::from(output)) {
    linkedVersion = VersionNumber::parse(*found, VersionNumber::MatchType::versionOnly);
  }
  // Without a version nothing below can find the installation's files, so it counts as broken
  // whatever php-config said besides.
  broken = output.isEmpty() || output.contains(QLatin1String("Warning")) ||
           output.contains(QLatin1String("Error")) || !linkedVersion;
}

// `path` is opened and stored, while `pathAsWritten` is only for the log, which thus shows the
// path as PHP gave it, before any tilde was expanded. A file that cannot be read is logged and
// skipped, and the others still load.
void ActivePhpInstallation::readIniFile(const QString& path, const QString& pathAsWritten) {
  QString text;
  try {
    text = ActiveFileSystem::shared()->readString(path);
  } catch (const std::exception&) {
    Log::warning(QStringLiteral("Could not read the PHP configuration file at: `") + pathAsWritten +
                 QStringLiteral("`"));
    return;
  }
  files.append(std::make_shared<PhpConfigurationFile>(path, text));
}

void ActivePhpInstallation::readScannedIniFiles() {
  QString output = runPhp(QStringLiteral("echo php_ini_scanned_files();"));
  // PHP separates the scanned files with commas and line breaks; with the breaks gone, splitting
  // at the commas gives bare paths. No scanned files means empty output and no pieces.
  output.remove(QLatin1Char('\n'));
  const QString home = Paths::homePath();
  for (const QString& piece : output.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    readIniFile(expandTilde(piece, home), piece);
  }
}

// The key is pasted between single quotes in PHP code, so it must be a plain setting name without
// quotes. An output of "128M" becomes "128MB" and "-1", PHP's value for no memory limit, the
// infinity sign; output that is not a byte count, such as an error message, becomes the warning
// sign.
QString ActivePhpInstallation::getByteCount(const QString& key) {
  const QString output = runPhp(QStringLiteral("echo ini_get('") + key + QStringLiteral("');"));
  if (output == QLatin1String("-1")) {
    return QStringLiteral("∞");
  }
  if (isByteCount(output)) {
    return output + QStringLiteral("B");
  }
  return QStringLiteral("⚠️");
}

QString ActivePhpInstallation::formula() const {
  if (!linkedVersion) {
    return QStringLiteral("php");
  }
  return phpFormulaName(linkedVersion->shortText(), PhpEnv::shared().phpAliasVersion());
}

bool ActivePhpInstallation::isPhpFpmConfiguredForValet() const {
  return isPhpFpmConfiguredForValet(linkedVersion);
}

bool ActivePhpInstallation::isPhpFpmConfiguredForValet(
    const std::optional<VersionNumber>& version) {
  if (!version) {
    // Without a version there is nothing to check, and true keeps alertIfPhpFpmBroken() quiet.
    return true;
  }
  // For 5.6 the text of php-fpm.conf is searched for Valet's socket; for other versions it is
  // enough that Valet's own pool file exists.
  if (version->shortText() == QLatin1String("5.6")) {
    const ShellOutput output = ActiveShell::shared()->capture(
        QStringLiteral("cat ") + Paths::etcPath() + QStringLiteral("/php/5.6/php-fpm.conf"));
    return output.out.contains(QLatin1String("valet.sock"));
  }
  return ActiveFileSystem::shared()->fileExists(configurationFolder(*version) +
                                                QStringLiteral("/php-fpm.d/valet-fpm.conf"));
}

std::future<void> ActivePhpInstallation::alertIfPhpFpmBroken() const {
  // Copies the version instead of capturing `this`, so the job does not need this object to stay
  // alive; that is why the check has a static overload.
  return Jobs::run([version = linkedVersion] { return isPhpFpmConfiguredForValet(version); },
                   Jobs::noReceiver,
                   [](JobOutcome<bool> configured) {
                     // An outcome without a value counts as configured, so a check that could not
                     // finish raises no alert.
                     if (configured.valueOr(true)) {
                       return;
                     }
                     BetterAlert()
                         .withInformation(QStringLiteral("alert.php_fpm_broken.title"),
                                          QStringLiteral("alert.php_fpm_broken.info"),
                                          QStringLiteral("alert.php_fpm_broken.description"))
                         .withPrimary(QStringLiteral("generic.ok"))
                         .show();
                   });
}
