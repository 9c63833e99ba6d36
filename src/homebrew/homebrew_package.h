#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One entry of an installed formula's "installed" list in Homebrew's package information.
struct HomebrewInstalled {
  QString version;
  bool built_as_bottle = false;
  bool installed_as_dependency = false;
  bool installed_on_request = false;
};

// One element of the JSON array that "brew info <formula> --json" prints. Only `aliases` is used
// afterwards; the other members are checked so that output of another shape is refused as a whole.
struct HomebrewPackage {
  QString name;
  QString full_name;
  QStringList aliases;
  QList<HomebrewInstalled> installed;
  std::optional<QString> linked_keg;

  // Decodes the whole array; throws JsonDecodeError (its path names the member, for instance
  // "[0].installed[1].built_as_bottle") when the text is not JSON or any element is malformed.
  // Unknown members are ignored; "linked_keg" may be missing or null.
  static QList<HomebrewPackage> decodeList(const QByteArray& json);

  // The same for the standard output of a brew command; a failure is logged as a warning and
  // gives no value.
  static std::optional<QList<HomebrewPackage>> fromBrewOutput(const QString& standardOutput);
};
