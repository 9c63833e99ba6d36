/*
 * Turns the JSON array that Homebrew prints about its services into HomebrewService values.
 * decodeList hands each element to decodeService, which reads the members one after another and
 * throws at the first that does not fit. The error gains the element's index on its way out, so a
 * caller gets either the full list or one exception that names the spot.
 */
#include "homebrew/homebrew_service.h"

#include "base/text/json_decoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

bool isAbsent(const QJsonValue& value) {
  return value.isUndefined() || value.isNull();
}

bool isWholeInt64(double number) {
  // 2^63 itself is out of range; every double below it in magnitude fits.
  constexpr double limit = 9223372036854775808.0;
  // The lower bound is inclusive because -2^63 is itself a qint64; the upper one is exclusive
  // because the largest qint64 is 2^63 - 1. NaN and the infinities fail the first test.
  return std::isfinite(number) && std::trunc(number) == number && number >= -limit &&
         number < limit;
}

std::optional<qint64> optionalInteger(const QJsonObject& object, const QString& name) {
  const QJsonValue value = object.value(name);
  if (isAbsent(value)) {
    return std::nullopt;
  }
  // QJsonValue hands numbers over as doubles here, so 512.0 passes while 512.5 and the string
  // "512" throw. The range check has to precede the cast below: converting an out-of-range double
  // to an integer is undefined behaviour.
  if (!value.isDouble() || !isWholeInt64(value.toDouble())) {
    throw JsonDecodeError(QStringLiteral("Expected a whole number or null."), name);
  }
  return static_cast<qint64>(value.toDouble());
}

HomebrewService decodeService(const QJsonValue& value) {
  const QJsonObject object = Json::asObject(value, QString());
  HomebrewService service;
  service.name = Json::requireString(object, QStringLiteral("name"));
  service.service_name = Json::requireString(object, QStringLiteral("service_name"));
  service.running = Json::requireBool(object, QStringLiteral("running"));
  service.loaded = Json::requireBool(object, QStringLiteral("loaded"));
  service.pid = optionalInteger(object, QStringLiteral("pid"));
  service.user = Json::optionalString(object, QStringLiteral("user"));
  service.status = Json::optionalString(object, QStringLiteral("status"));
  service.log_path = Json::optionalString(object, QStringLiteral("log_path"));
  service.error_log_path = Json::optionalString(object, QStringLiteral("error_log_path"));
  return service;
}

}  // namespace

QList<HomebrewService> HomebrewService::decodeList(const QByteArray& json) {
  const QJsonArray array = Json::parseArray(json);
  QList<HomebrewService> services;
  services.reserve(array.size());
  for (qsizetype i = 0; i < array.size(); ++i) {
    try {
      services.append(decodeService(array.at(i)));
    } catch (const JsonDecodeError& error) {
      throw error.within(QStringLiteral("[%1]").arg(i));
    }
  }
  return services;
}

// One name fills both name members, so Service::statusFrom finds the entry under its formula name.
HomebrewService HomebrewService::makeFake(const QString& name, bool enabled,
                                          std::optional<QString> status) {
  HomebrewService service;
  service.name = name;
  service.service_name = name;
  service.running = enabled;
  service.loaded = enabled;
  service.status = std::move(status);
  return service;
}
