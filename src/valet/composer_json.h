#pragma once

#include "valet/php_version_source.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

// What a project's composer.json says about the PHP it asks for and, through its packages, the
// kind of project it is. Every member may be missing (null counts as missing); other members are
// ignored.
struct ComposerJson {
  using Packages = QMap<QString, QString>;  // package name -> version constraint

  struct Platform {
    std::optional<QString> php;  // the PHP version the project pretends to run on
  };
  struct Config {
    std::optional<Platform> platform;
  };

  std::optional<Packages> dependencies;     // "require"
  std::optional<Packages> devDependencies;  // "require-dev", read but not used
  std::optional<Config> configuration;      // "config"

  // Throws JsonDecodeError (naming the member) when the text is not JSON, not an object, or one
  // of the members above holds another type. PHP writes an empty map as an empty list, and
  // Composer reads it so; "require": [] is therefore no packages, a list with entries an error.
  static ComposerJson decode(const QByteArray& json);
  // The same, but a failure is logged (with `origin`, the file it came from) and gives nothing.
  static std::optional<ComposerJson> decodeOrLog(const QByteArray& json, const QString& origin);

  // The platform PHP when set, else the "php" entry of "require", else "???".
  std::pair<QString, PhpVersionSource> getPhpVersion() const;
  // The "require" entries for "php" and for packages that name a project type.
  Packages getNotableDependencies() const;
};
