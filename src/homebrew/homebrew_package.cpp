#include "homebrew/homebrew_package.h"

#include "base/log.h"
#include "base/text/json_decoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString indexed(const QString& name, qsizetype index) {
  return QStringLiteral("%1[%2]").arg(name).arg(index);
}

QJsonArray requireArray(const QJsonObject& object, const QString& name) {
  const QJsonValue value = Json::requireMember(object, name);
  if (!value.isArray()) {
    throw JsonDecodeError(QStringLiteral("Expected an array."), name);
  }
  return value.toArray();
}

QStringList decodeStrings(const QJsonArray& array, const QString& name) {
  QStringList strings;
  for (qsizetype i = 0; i < array.size(); ++i) {
    if (!array.at(i).isString()) {
      throw JsonDecodeError(QStringLiteral("Expected a string."), indexed(name, i));
    }
    strings.append(array.at(i).toString());
  }
  return strings;
}

// Homebrew 5.1.9 and later no longer write "installed_as_dependency": absent (or null) is false,
// while a value of another type still fails as before.
bool optionalFlag(const QJsonObject& object, const QString& name) {
  const QJsonValue value = object.value(name);
  if (value.isUndefined() || value.isNull()) {
    return false;
  }
  return Json::requireBool(object, name);
}

HomebrewInstalled decodeInstalled(const QJsonValue& value) {
  const QJsonObject object = Json::asObject(value, QString());
  return HomebrewInstalled{
      Json::requireString(object, QStringLiteral("version")),
      Json::requireBool(object, QStringLiteral("built_as_bottle")),
      optionalFlag(object, QStringLiteral("installed_as_dependency")),
      Json::requireBool(object, QStringLiteral("installed_on_request")),
  };
}

QList<HomebrewInstalled> decodeInstalledList(const QJsonArray& array) {
  QList<HomebrewInstalled> entries;
  for (qsizetype i = 0; i < array.size(); ++i) {
    try {
      entries.append(decodeInstalled(array.at(i)));
    } catch (const JsonDecodeError& error) {
      throw error.within(indexed(QStringLiteral("installed"), i));
    }
  }
  return entries;
}

HomebrewPackage decodePackage(const QJsonValue& value) {
  const QJsonObject object = Json::asObject(value, QString());
  HomebrewPackage package;
  package.name = Json::requireString(object, QStringLiteral("name"));
  package.full_name = Json::requireString(object, QStringLiteral("full_name"));
  package.aliases =
      decodeStrings(requireArray(object, QStringLiteral("aliases")), QStringLiteral("aliases"));
  package.installed = decodeInstalledList(requireArray(object, QStringLiteral("installed")));
  package.linked_keg = Json::optionalString(object, QStringLiteral("linked_keg"));
  return package;
}

}  // namespace

QList<HomebrewPackage> HomebrewPackage::decodeList(const QByteArray& json) {
  const QJsonArray array = Json::parseArray(json);
  QList<HomebrewPackage> packages;
  for (qsizetype i = 0; i < array.size(); ++i) {
    try {
      packages.append(decodePackage(array.at(i)));
    } catch (const JsonDecodeError& error) {
      throw error.within(indexed(QString(), i));
    }
  }
  return packages;
}

std::optional<QList<HomebrewPackage>> HomebrewPackage::fromBrewOutput(
    const QString& standardOutput) {
  try {
    return decodeList(standardOutput.toUtf8());
  } catch (const JsonDecodeError& error) {
    Log::warning(QStringLiteral("Homebrew's package information could not be decoded: %1")
                     .arg(QString::fromUtf8(error.what())));
    return std::nullopt;
  }
}
