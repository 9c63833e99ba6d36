#pragma once

#include "base/settings/preset.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The user's configuration file, decoded. A member is absent when its key is absent or null.
struct CustomPrefs {
  // Further applications a site can be opened with ("scan_apps").
  std::optional<QStringList> scanApps;
  std::optional<QList<Preset>> presets;
  // Further Homebrew formulae whose services are shown and controlled.
  std::optional<QStringList> services;
  // Variables exported before every shell command ("export").
  std::optional<QMap<QString, QString>> environmentVariables;

  bool operator==(const CustomPrefs&) const = default;

  // All four members present and empty: what readers see before the file has been loaded.
  static CustomPrefs empty();

  // Decodes the file's bytes. Throws JsonDecodeError when they are not UTF-8 JSON text holding
  // an object, or when a member has the wrong type; keys other than the four are ignored.
  static CustomPrefs decode(const QByteArray& bytes);

  // One "export KEY=VALUE" statement per variable, key and value as written: they are shell
  // statements by purpose and expand as they would in a shell profile.
  QStringList environmentExports() const;
};
