/*
 * Turns JSON text into Qt values and throws a JsonDecodeError as soon as the shape differs from
 * what the caller asked for. Text enters through parseObject() or parseArray(), which check the
 * syntax and the top level. The require functions then fetch a member and check its type before
 * converting it, because Qt's own conversions return a default value on a mismatch instead of
 * failing. An error starts with the name of the member at hand, and code that decodes a nested
 * value can put the outer names in front with within().
 */
#include "base/text/json_decoding.h"

// The text of what() is fixed here from path and message together, as in "type: Expected a
// string.", while the two fields keep them apart for within().
JsonDecodeError::JsonDecodeError(const QString& message, const QString& path)
    : std::runtime_error(
          (path.isEmpty() ? message : path + QStringLiteral(": ") + message).toStdString()),
      message(message),
      path(path) {
}

JsonDecodeError JsonDecodeError::within(const QString& outer) const {
  // Starts from the bare message, not from what(), so the old path does not appear twice. The path
  // "type" within "filesystem" becomes "filesystem.type"; an empty path becomes just `outer`,
  // without a trailing dot.
  return JsonDecodeError(message, path.isEmpty() ? outer : outer + QLatin1Char('.') + path);
}

namespace Json {

QJsonValue requireMember(const QJsonObject& object, const QString& name) {
  // A member that is present but null is found and returned; it is the type check in the calling
  // function that refuses it.
  const auto found = object.constFind(name);
  if (found == object.constEnd()) {
    throw JsonDecodeError(QStringLiteral("The required member is missing."), name);
  }
  return found.value();
}

namespace {

JsonDecodeError typeMismatch(const QString& name, const char* expected) {
  return JsonDecodeError(QStringLiteral("Expected %1.").arg(QLatin1String(expected)), name);
}

}  // namespace

QString requireString(const QJsonObject& object, const QString& name) {
  const QJsonValue value = requireMember(object, name);
  if (!value.isString()) {
    throw typeMismatch(name, "a string");
  }
  return value.toString();
}

double requireNumber(const QJsonObject& object, const QString& name) {
  const QJsonValue value = requireMember(object, name);
  if (!value.isDouble()) {
    throw typeMismatch(name, "a number");
  }
  return value.toDouble();
}

bool requireBool(const QJsonObject& object, const QString& name) {
  const QJsonValue value = requireMember(object, name);
  if (!value.isBool()) {
    throw typeMismatch(name, "a boolean");
  }
  return value.toBool();
}

QJsonObject requireObject(const QJsonObject& object, const QString& name) {
  return asObject(requireMember(object, name), name);
}

QJsonObject asObject(const QJsonValue& value, const QString& what) {
  if (!value.isObject()) {
    throw typeMismatch(what, "an object");
  }
  return value.toObject();
}

namespace {

QJsonDocument parseDocument(const QByteArray& json) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError) {
    throw JsonDecodeError(QStringLiteral("Not valid JSON (%1 at offset %2).")
                              .arg(error.errorString())
                              .arg(error.offset));
  }
  return document;
}

}  // namespace

QJsonObject parseObject(const QByteArray& json) {
  const QJsonDocument document = parseDocument(json);
  if (!document.isObject()) {
    throw JsonDecodeError(QStringLiteral("Expected an object at the top level."));
  }
  return document.object();
}

QJsonArray parseArray(const QByteArray& json) {
  const QJsonDocument document = parseDocument(json);
  if (!document.isArray()) {
    throw JsonDecodeError(QStringLiteral("Expected an array at the top level."));
  }
  return document.array();
}

std::optional<QString> optionalString(const QJsonObject& object, const QString& name) {
  // value() gives Undefined for an absent member, so absent and null can be told from a wrong type
  // without a separate lookup.
  const QJsonValue value = object.value(name);
  if (value.isUndefined() || value.isNull()) {
    return std::nullopt;
  }
  if (!value.isString()) {
    throw typeMismatch(name, "a string");
  }
  return value.toString();
}

QJsonArray asArray(const QJsonValue& value, const QString& name) {
  if (!value.isArray()) {
    throw typeMismatch(name, "an array");
  }
  return value.toArray();
}

QStringList stringList(const QJsonValue& value, const QString& name) {
  const QJsonArray array = asArray(value, name);
  QStringList texts;
  texts.reserve(array.size());
  for (qsizetype i = 0; i < array.size(); ++i) {
    if (!array.at(i).isString()) {
      // The index becomes part of the path: a number in third place of "paths" is reported at
      // "paths.2".
      throw typeMismatch(name + QLatin1Char('.') + QString::number(i), "a string");
    }
    texts.append(array.at(i).toString());
  }
  return texts;
}

int decodeSingleKeyCase(const QJsonValue& value, const QStringList& caseNames) {
  const QJsonObject object = asObject(value, QString());
  // Members other than the case names do not count, so {"other": {}} holds none of the cases.
  int index = -1;
  int found = 0;
  for (int i = 0; i < caseNames.size(); ++i) {
    if (object.contains(caseNames[i])) {
      index = i;
      ++found;
    }
  }
  // `index` is meaningful only when exactly one case was found; with none it is still -1, so this
  // test has to come before caseNames[index].
  if (found != 1) {
    throw JsonDecodeError(QStringLiteral("Invalid number of keys found, expected one."));
  }
  const QString name = caseNames[index];
  if (!object.value(name).isObject()) {
    throw typeMismatch(name, "an object");
  }
  return index;
}

QJsonObject encodeSingleKeyCase(const QString& caseName) {
  return QJsonObject{{caseName, QJsonObject()}};
}

}  // namespace Json
