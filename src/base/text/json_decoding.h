#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// A document that does not have the expected shape. The message names what is wrong, and `path`
// says where (for instance "filesystem./etc/php.ini.type").
class JsonDecodeError : public std::runtime_error {
public:
  JsonDecodeError(const QString& message, const QString& path = {});

  QString message;
  QString path;

  // The same error, one level deeper: `outer` is prefixed to the path.
  JsonDecodeError within(const QString& outer) const;
};

namespace Json {

// The member `name` of `object`, which must be present; throws a JsonDecodeError otherwise.
QJsonValue requireMember(const QJsonObject& object, const QString& name);
QString requireString(const QJsonObject& object, const QString& name);
double requireNumber(const QJsonObject& object, const QString& name);
bool requireBool(const QJsonObject& object, const QString& name);
QJsonObject requireObject(const QJsonObject& object, const QString& name);
QJsonObject asObject(const QJsonValue& value, const QString& what);

// The document in `json`; throws when it is not valid JSON (which includes text that is not
// UTF-8) or its top level is not of the kind asked for.
QJsonObject parseObject(const QByteArray& json);
QJsonArray parseArray(const QByteArray& json);

// The member `name` as a string, or nothing when it is absent or null; any other type throws.
std::optional<QString> optionalString(const QJsonObject& object, const QString& name);
// `value` as an array of strings; `name` says where it stands, for the error's path.
QStringList stringList(const QJsonValue& value, const QString& name);
QJsonArray asArray(const QJsonValue& value, const QString& name);

// Enumerations stored as an object with exactly one member named after the case, whose value is
// an object ({"stdErr": {}}). Returns the index of the case in `caseNames`; none or more than one
// of the cases throws "Invalid number of keys found, expected one."
int decodeSingleKeyCase(const QJsonValue& value, const QStringList& caseNames);
QJsonObject encodeSingleKeyCase(const QString& caseName);

}  // namespace Json
