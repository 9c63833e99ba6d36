/*
 * Turns the bytes of a JSON object into typed preferences, and the variables among them into shell
 * statements. decode parses the whole text first and then takes each known key by itself: a
 * missing one leaves its member unset, while the first value of a wrong type throws, so the caller
 * gets no partial result. The helpers pass the key's name along so that an error can tell where in
 * the file it arose.
 */
#include "base/settings/custom_prefs.h"

#include "base/text/json_decoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// The member `name`, or nothing when it is absent or null.
std::optional<QJsonValue> optionalMember(const QJsonObject& object, const QString& name) {
  const QJsonValue value = object.value(name);
  // QJsonObject gives an undefined value for a missing key. An empty list or object is neither
  // undefined nor null, so its member is present and empty.
  if (value.isUndefined() || value.isNull()) {
    return std::nullopt;
  }
  return value;
}

QList<Preset> decodePresets(const QJsonValue& value, const QString& name) {
  QList<Preset> presets;
  const QJsonArray array = Json::asArray(value, name);
  for (qsizetype i = 0; i < array.size(); ++i) {
    try {
      presets.append(Preset::fromJson(array.at(i)));
    } catch (const JsonDecodeError& error) {
      // Preset::fromJson is not told its position, so the index is added here: an error in the
      // third preset is placed within "presets.2".
      throw error.within(name + QLatin1Char('.') + QString::number(i));
    }
  }
  return presets;
}

QMap<QString, QString> decodeVariables(const QJsonValue& value, const QString& name) {
  QMap<QString, QString> variables;
  const QJsonObject object = Json::asObject(value, name);
  for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
    // toString would quietly turn a number or null into empty text, so the type is checked first.
    // {"export": {"A": 1}} throws with the path "export.A".
    if (!it.value().isString()) {
      throw JsonDecodeError(QStringLiteral("Expected a string."),
                            name + QLatin1Char('.') + it.key());
    }
    variables.insert(it.key(), it.value().toString());
  }
  return variables;
}

QJsonObject parseObject(const QByteArray& bytes) {
  // The parser also rejects text that is not valid UTF-8.
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  // Checked before the shape, so broken text reports the parser's own message and "Expected an
  // object." is left for valid JSON such as an array.
  if (error.error != QJsonParseError::NoError) {
    throw JsonDecodeError(error.errorString());
  }
  if (!document.isObject()) {
    throw JsonDecodeError(QStringLiteral("Expected an object."));
  }
  return document.object();
}

}  // namespace

CustomPrefs CustomPrefs::empty() {
  // Not equal to what decoding "{}" gives: there the members are absent, here they are present.
  return CustomPrefs{QStringList(), QList<Preset>(), QStringList(), QMap<QString, QString>()};
}

CustomPrefs CustomPrefs::decode(const QByteArray& bytes) {
  const QJsonObject object = parseObject(bytes);
  CustomPrefs prefs;
  if (const auto value = optionalMember(object, QStringLiteral("scan_apps"))) {
    prefs.scanApps = Json::stringList(*value, QStringLiteral("scan_apps"));
  }
  if (const auto value = optionalMember(object, QStringLiteral("presets"))) {
    prefs.presets = decodePresets(*value, QStringLiteral("presets"));
  }
  if (const auto value = optionalMember(object, QStringLiteral("services"))) {
    prefs.services = Json::stringList(*value, QStringLiteral("services"));
  }
  if (const auto value = optionalMember(object, QStringLiteral("export"))) {
    prefs.environmentVariables = decodeVariables(*value, QStringLiteral("export"));
  }
  return prefs;
}

QStringList CustomPrefs::environmentExports() const {
  QStringList statements;
  // Absent and empty variables both give an empty list.
  if (!environmentVariables) {
    return statements;
  }
  // QMap runs in ascending key order, whatever the order in the file: B and then A come out as A,
  // B. A value that refers to another of these variables sees the new value only if that one sorts
  // before it.
  for (auto it = environmentVariables->constBegin(); it != environmentVariables->constEnd(); ++it) {
    statements.append(QStringLiteral("export ") + it.key() + QLatin1Char('=') + it.value());
  }
  return statements;
}
