/*
 * Decodes the text of a composer.json into optional sections and answers from them which PHP
 * version is asked for and which packages matter. decode() parses the root once and hands it to
 * one helper per section. The helpers keep two cases apart: an absent section gives nullopt, a
 * wrongly typed one throws JsonDecodeError with its dotted path. The getters read only the decoded
 * members and test each optional first, so they also work on a partly filled object.
 */
#include "valet/composer_json.h"

#include "base/log.h"
#include "base/text/json_decoding.h"
#include "valet/project_types.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The member, or nothing when it is missing or null.
std::optional<QJsonValue> presentMember(const QJsonObject& object, const QString& name) {
  // QJsonObject::value() gives an undefined value for a missing key, which is not the same as an
  // explicit null, so both are tested below.
  const QJsonValue value = object.value(name);
  if (value.isUndefined() || value.isNull()) {
    return std::nullopt;
  }
  return value;
}

std::optional<ComposerJson::Packages> decodePackages(const QJsonObject& root, const QString& name) {
  const auto value = presentMember(root, name);
  if (!value) {
    return std::nullopt;
  }
  // Has to come before asObject(), which turns a list down. The result is a present but empty map,
  // not nullopt.
  if (value->isArray() && value->toArray().isEmpty()) {
    return ComposerJson::Packages();
  }
  const QJsonObject object = Json::asObject(*value, name);
  ComposerJson::Packages packages;
  for (auto entry = object.constBegin(); entry != object.constEnd(); ++entry) {
    if (!entry.value().isString()) {
      // One bad entry fails the whole decode. The path joins section and key: a number for "php"
      // under "require" is reported at "require.php".
      throw JsonDecodeError(QStringLiteral("Expected a string."),
                            name + QLatin1Char('.') + entry.key());
    }
    packages.insert(entry.key(), entry.value().toString());
  }
  return packages;
}

std::optional<ComposerJson::Platform> decodePlatform(const QJsonObject& config) {
  const auto value = presentMember(config, QStringLiteral("platform"));
  if (!value) {
    return std::nullopt;
  }
  const QJsonObject object = Json::asObject(*value, QStringLiteral("config.platform"));
  ComposerJson::Platform platform;
  // A platform without "php" is still returned, with php unset, so that getPhpVersion() goes on to
  // "require".
  if (const auto php = presentMember(object, QStringLiteral("php"))) {
    if (!php->isString()) {
      throw JsonDecodeError(QStringLiteral("Expected a string."),
                            QStringLiteral("config.platform.php"));
    }
    platform.php = php->toString();
  }
  return platform;
}

std::optional<ComposerJson::Config> decodeConfig(const QJsonObject& root) {
  const auto value = presentMember(root, QStringLiteral("config"));
  if (!value) {
    return std::nullopt;
  }
  return ComposerJson::Config{decodePlatform(Json::asObject(*value, QStringLiteral("config")))};
}

}  // namespace

ComposerJson ComposerJson::decode(const QByteArray& json) {
  const QJsonObject root = Json::parseObject(json);
  ComposerJson result;
  result.dependencies = decodePackages(root, QStringLiteral("require"));
  result.devDependencies = decodePackages(root, QStringLiteral("require-dev"));
  result.configuration = decodeConfig(root);
  return result;
}

std::optional<ComposerJson> ComposerJson::decodeOrLog(const QByteArray& json,
                                                      const QString& origin) {
  // Only decoding errors are turned into nothing; an exception of another type passes through to
  // the caller.
  try {
    return decode(json);
  } catch (const JsonDecodeError& error) {
    Log::error(QStringLiteral("Something went wrong reading the Composer JSON file."));
    Log::warning(origin + QStringLiteral(": ") + QString::fromStdString(error.what()));
    return std::nullopt;
  }
}

std::pair<QString, PhpVersionSource> ComposerJson::getPhpVersion() const {
  // Each level is tested before the next is read. With a platform PHP of "8.1.0" and a "require"
  // entry of "^8.0", the result is "8.1.0" from platform. An empty string still counts as set.
  if (configuration && configuration->platform && configuration->platform->php) {
    return {*configuration->platform->php, PhpVersionSource::platform};
  }
  if (dependencies && dependencies->contains(QStringLiteral("php"))) {
    return {dependencies->value(QStringLiteral("php")), PhpVersionSource::require};
  }
  return {QStringLiteral("???"), PhpVersionSource::unknown};
}

ComposerJson::Packages ComposerJson::getNotableDependencies() const {
  Packages notable;
  if (!dependencies) {
    return notable;
  }
  for (auto entry = dependencies->constBegin(); entry != dependencies->constEnd(); ++entry) {
    // "php" needs its own test because the package table has no row for it.
    if (entry.key() == QLatin1String("php") || projectTypeOfPackage(entry.key())) {
      notable.insert(entry.key(), entry.value());
    }
  }
  return notable;
}
