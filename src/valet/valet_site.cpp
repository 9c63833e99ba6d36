#include "valet/valet_site.h"

#include "base/files/active_file_system.h"
#include "base/files/file_system_error.h"
#include "base/files/regular_file.h"
#include "base/files/tilde_expansion.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/text/key_value_text.h"
#include "base/text/php_version_number_collection.h"
#include "base/text/platform_regex.h"
#include "php/php_installation.h"
#include "valet/active_site_php_versions.h"
#include "valet/composer_json.h"
#include "valet/nginx_configuration_file.h"
#include "valet/project_types.h"
#include "valet/valet.h"
#include "valet/valet_proxy.h"

#include <QRegularExpression>

#include <utility>

namespace {

// The text of a file read straight from the disk, "~" standing for the home folder. A site
// folder may hold anything under these names (a cloned repository can link one to a device), so
// only a regular file within `limit` is read.
std::optional<QString> readFromDisk(const QString& path,
                                    qint64 limit = RegularFile::smallFileLimit) {
  const auto bytes = RegularFile::readIfRegular(expandTilde(path, Paths::homePath()), limit);
  return bytes ? std::optional(QString::fromUtf8(*bytes)) : std::nullopt;
}

// An unreadable .valetrc counts as one without a version; only a file that is no regular file or
// is too large to be one (a link to a device, a named pipe) is worth a line, as nothing else
// would tell why the site's version is not taken from it.
std::optional<QString> readValetrc(const QString& path) {
  try {
    return QString::fromUtf8(
        RegularFile::read(expandTilde(path, Paths::homePath()), RegularFile::smallFileLimit));
  } catch (const FileSystemError& error) {
    if (error.code == FileSystemError::ioError) {
      Log::warning(QStringLiteral("Not read: ") + QString::fromUtf8(error.what()));
    }
    return std::nullopt;
  }
}

// Valet takes the key in any case ("php=php@8.2" is how its documentation writes it); the
// upper-case form, where both are there, wins.
std::optional<QString> phpValue(const KeyValueText& values) {
  const auto exact = values.values.constFind(QStringLiteral("PHP"));
  if (exact != values.values.constEnd()) {
    return *exact;
  }
  for (auto it = values.values.constBegin(); it != values.values.constEnd(); ++it) {
    if (it.key().compare(QLatin1String("PHP"), Qt::CaseInsensitive) == 0) {
      return *it;
    }
  }
  return std::nullopt;
}

// Only a whole leading folder is the home folder: with the home /home/a, /home/ab stays.
QString withHomeAsTilde(const QString& path) {
  const QString home = Paths::homePath();
  if (home.isEmpty() || home == QLatin1String("/") || !path.startsWith(home)) {
    return path;
  }
  if (path.size() == home.size()) {
    return QStringLiteral("~");
  }
  if (path.at(home.size()) == QLatin1Char('/')) {
    return QLatin1Char('~') + path.mid(home.size());
  }
  return path;
}

QString valetFolderPath(const QString& folder, const QString& name, const QString& tld) {
  return QStringLiteral("~/.config/valet/") + folder + QLatin1Char('/') + name + QLatin1Char('.') +
         tld;
}

}  // namespace

ValetSite::ValetSite(QString name, QString tld, QString absolutePath,
                     std::optional<QString> aliasPath, bool makeDeterminations)
    : name(std::move(name)),
      absolutePath(std::move(absolutePath)),
      tld(std::move(tld)),
      aliasPath(std::move(aliasPath)),
      relativePath(withHomeAsTilde(this->absolutePath)) {
  if (!makeDeterminations) {
    return;
  }
  determineSecured();
  determineIsolated();
  determineComposerPhpVersion();
  // After composer.json, so that a version from a Valet file replaces Composer's.
  determineValetPhpFileInfo();
  evaluateCompatibility();
  driverDeterminedByComposer = true;
  determineDriver();
}

void ValetSite::determineSecured() {
  secured = ActiveFileSystem::shared()->fileExists(
      valetFolderPath(QStringLiteral("Certificates"), name, tld) + QStringLiteral(".key"));
}

void ValetSite::determineIsolated() {
  const QString path = valetFolderPath(QStringLiteral("Nginx"), name, tld);
  if (!ActiveFileSystem::shared()->fileExists(path)) {
    isolatedPhpVersion = nullptr;
    return;
  }
  const std::optional<QString> text = readFromDisk(path);
  if (!text) {
    Log::warning(QStringLiteral("Could not read the nginx configuration file at: `") + path +
                 QLatin1Char('`'));
    isolatedPhpVersion = nullptr;
    return;
  }
  const NginxConfigurationFile file(expandTilde(path, Paths::homePath()), *text);
  const std::optional<QString>& version = file.isolatedVersion();
  if (!version) {
    isolatedPhpVersion = nullptr;
    return;
  }
  if (auto installation = ActiveSitePhpVersions::shared()->installation(*version)) {
    isolatedPhpVersion = std::move(installation);
    return;
  }
  Log::error(QStringLiteral("The PHP version ") + *version +
             QStringLiteral(" is isolated for the site ") + name +
             QStringLiteral(" but that PHP version is unavailable."));
}

void ValetSite::determineComposerPhpVersion() {
  const QString path = absolutePath + QStringLiteral("/composer.json");
  if (!ActiveFileSystem::shared()->fileExists(path)) {
    return;
  }
  try {
    const std::optional<QString> text = readFromDisk(path, RegularFile::documentLimit);
    if (!text) {
      throw FileSystemError(FileSystemError::ioError, path);
    }
    const ComposerJson composer = ComposerJson::decode(text->toUtf8());
    std::tie(preferredPhpVersion, preferredPhpVersionSource) = composer.getPhpVersion();
    notableComposerDependencies = composer.getNotableDependencies();
  } catch (const std::exception&) {
    Log::error(QStringLiteral("Something went wrong reading the Composer JSON file."));
  }
}

void ValetSite::determineValetPhpFileInfo() {
  const std::pair<QString, PhpVersionSource> candidates[] = {
      {QStringLiteral(".valetrc"), PhpVersionSource::valetrc},
      {QStringLiteral(".valetphprc"), PhpVersionSource::valetphprc},
  };
  for (const auto& [file, source] : candidates) {
    const QString path = absolutePath + QLatin1Char('/') + file;
    if (!ActiveFileSystem::shared()->fileExists(path)) {
      continue;
    }
    try {
      parseValetPhpFile(path, source);
      // A file that was read ends the search, with or without a version in it.
      return;
    } catch (const std::exception&) {
      Log::error(QStringLiteral("Something went wrong parsing the '") + file +
                 QStringLiteral("' file"));
    }
  }
}

void ValetSite::parseValetPhpFile(const QString& path, PhpVersionSource source) {
  QString searched;
  if (source == PhpVersionSource::valetrc) {
    const std::optional<QString> text = readValetrc(path);
    if (!text) {
      return;
    }
    const std::optional<QString> php = phpValue(parseKeyValueText(path, *text));
    if (!php) {
      return;
    }
    searched = *php;
  } else if (source == PhpVersionSource::valetphprc) {
    const std::optional<QString> text = readFromDisk(path);
    if (!text) {
      throw FileSystemError(FileSystemError::ioError, path);
    }
    searched = *text;
  } else {
    return;
  }
  // The dots match any character, so "php@8.1" and "8-1" both give a version.
  static const QRegularExpression pattern =
      platformRegex(QStringLiteral(R"((?<version>(\d+)(.)(\d+)((.)(\d+))?))"));
  const QRegularExpressionMatch match = pattern.match(searched);
  if (match.hasMatch()) {
    preferredPhpVersion = match.captured(QStringLiteral("version"));
    preferredPhpVersionSource = source;
  }
}

void ValetSite::evaluateCompatibility() {
  if (preferredPhpVersion == QLatin1String("???")) {
    return;
  }
  QString tested;
  if (isolatedPhpVersion) {
    tested = isolatedPhpVersion->versionNumber.shortText();
  } else if (const auto active = ActiveSitePhpVersions::shared()->activeVersion()) {
    tested = active->fullText();
  } else {
    // Nothing is known to serve the site, so nothing can be said to satisfy it.
    isCompatibleWithPreferredPhpVersion = false;
    return;
  }
  const PhpVersionNumberCollection collection = PhpVersionNumberCollection::make({tested});
  bool compatible = false;
  for (const QString& piece : preferredPhpVersion.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
    if (!collection.matching(piece.trimmed(), false).isEmpty()) {
      compatible = true;
      break;
    }
  }
  isCompatibleWithPreferredPhpVersion = compatible;
}

QString ValetSite::servingPhpVersion() const {
  if (isolatedPhpVersion) {
    return isolatedPhpVersion->versionNumber.shortText();
  }
  if (const auto active = ActiveSitePhpVersions::shared()->activeVersion()) {
    return active->shortText();
  }
  return QStringLiteral("???");
}

std::optional<QUrl> ValetSite::makeUrl() const {
  const auto config = Valet::shared().config();
  if (!config) {
    return std::nullopt;
  }
  return valetUrl(secured, name, config->tld);
}

QString ValetSite::getListableKind() const {
  return aliasPath ? QStringLiteral("linked") : QStringLiteral("parked");
}

void ValetSite::determineDriver() {
  // Walked in table order, so of two telling packages the later one in the table names the type.
  for (const PackageProjectType& entry : composerPackageProjectTypes()) {
    if (notableComposerDependencies.contains(entry.package)) {
      driver = entry.projectType;
    }
  }
  if (!driver) {
    driver = detectProjectTypeFromFiles(absolutePath);
  }
}
