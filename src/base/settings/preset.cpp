/*
 * Converts a Preset to and from the JSON object that holds it. fromJson() checks the type of each
 * member it reads and throws at the first mismatch, so a caller gets a complete preset or none.
 * toJson() writes the same members, and since both directions keep null configuration values, a
 * preset comes back equal after a round trip.
 */
#include "base/settings/preset.h"

#include "base/text/json_decoding.h"

namespace {

// Takes JSON booleans only: 1 or "true" throws, with a path such as extensions.xdebug that names
// the entry.
QMap<QString, bool> decodeExtensions(const QJsonObject& object) {
  QMap<QString, bool> result;
  for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
    if (!it.value().isBool()) {
      throw JsonDecodeError(QStringLiteral("Expected a boolean."),
                            QStringLiteral("extensions.") + it.key());
    }
    result.insert(it.key(), it.value().toBool());
  }
  return result;
}

QMap<QString, std::optional<QString>> decodeConfiguration(const QJsonObject& object) {
  QMap<QString, std::optional<QString>> result;
  for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
    // A null is kept as an entry without a value, which differs from a key that is not there at
    // all.
    if (it.value().isNull()) {
      result.insert(it.key(), std::nullopt);
    } else if (it.value().isString()) {
      result.insert(it.key(), it.value().toString());
    } else {
      throw JsonDecodeError(QStringLiteral("Expected a string or null."),
                            QStringLiteral("configuration.") + it.key());
    }
  }
  return result;
}

}  // namespace

Preset Preset::fromJson(const QJsonValue& value) {
  const QJsonObject object = Json::asObject(value, QString());
  Preset preset;
  preset.name = Json::requireString(object, QStringLiteral("name"));
  const QJsonValue version = object.value(QStringLiteral("php"));
  if (version.isString()) {
    preset.version = version.toString();
  } else if (!version.isNull() && !version.isUndefined()) {
    throw JsonDecodeError(QStringLiteral("Expected a string."), QStringLiteral("php"));
  }
  preset.extensions = decodeExtensions(Json::requireObject(object, QStringLiteral("extensions")));
  preset.configuration =
      decodeConfiguration(Json::requireObject(object, QStringLiteral("configuration")));
  return preset;
}

QJsonObject Preset::toJson() const {
  QJsonObject object;
  object.insert(QStringLiteral("name"), name);
  if (version) {
    object.insert(QStringLiteral("php"), *version);
  }
  QJsonObject extensionStates;
  for (auto it = extensions.constBegin(); it != extensions.constEnd(); ++it) {
    extensionStates.insert(it.key(), it.value());
  }
  object.insert(QStringLiteral("extensions"), extensionStates);
  QJsonObject values;
  for (auto it = configuration.constBegin(); it != configuration.constEnd(); ++it) {
    // Writes null instead of skipping the entry, since skipping would lose the key.
    values.insert(it.key(), it.value() ? QJsonValue(*it.value()) : QJsonValue(QJsonValue::Null));
  }
  object.insert(QStringLiteral("configuration"), values);
  return object;
}
