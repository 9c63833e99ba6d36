/*
 * Builds the record of one installed PHP version: the version text is parsed first, and the number
 * that php-config prints replaces the result when one can be read from it.
 */
#include "php/php_installation.h"

#include "base/files/active_file_system.h"
#include "base/paths.h"
#include "base/process/active_command.h"
#include "base/text/version_extractor.h"

namespace {

std::optional<VersionNumber> versionFromPhpConfig(const QString& phpConfig) {
  const QString output =
      ActiveCommand::shared()->execute(phpConfig, {QStringLiteral("--version")}, false).trimmed();
  const std::optional<QString> found = VersionExtractor::from(output);
  if (!found) {
    return std::nullopt;
  }
  return VersionNumber::parse(*found, VersionNumber::MatchType::versionOnly);
}

}  // namespace

std::shared_ptr<const PhpInstallation> PhpInstallation::make(const QString& version) {
  std::optional<VersionNumber> number =
      VersionNumber::parse(version, VersionNumber::MatchType::versionOnly);
  if (!number) {
    return nullptr;
  }
  const QString phpConfig =
      Paths::optPath() + QStringLiteral("/php@") + version + QStringLiteral("/bin/php-config");
  // A missing php-config, or output in which no version is found, leaves the number parsed from
  // `version` in place, so the result is null only when that text itself does not parse.
  if (ActiveFileSystem::shared()->fileExists(phpConfig)) {
    if (std::optional<VersionNumber> reported = versionFromPhpConfig(phpConfig)) {
      number = reported;
    }
  }
  return std::make_shared<const PhpInstallation>(*number);
}
