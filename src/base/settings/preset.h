#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

#include <optional>

// One named set of changes to the PHP set-up, as the configuration file and the revert snapshot
// hold it.
struct Preset {
  QString name;
  // A major.minor PHP version such as "8.1".
  std::optional<QString> version;
  // Extension name to its wanted enabled state.
  QMap<QString, bool> extensions;
  // Ini key to its wanted value; nothing is a wanted value too.
  QMap<QString, std::optional<QString>> configuration;

  bool operator==(const Preset&) const = default;

  // Throws JsonDecodeError when "name", "extensions" or "configuration" is missing or a member
  // has another type. "php" may be absent or null; other members are ignored.
  static Preset fromJson(const QJsonValue& value);
  // "php" is written only when a version is present.
  QJsonObject toJson() const;
};
