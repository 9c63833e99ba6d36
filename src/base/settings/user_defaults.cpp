/*
 * Answers typed reads for any backend. They all go through object(), where a stored value wins
 * over a registered default, and then convert by the kind of value found.
 */
#include "base/settings/user_defaults.h"

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
  const std::lock_guard lock(registeredMutex);
  registered.insert(defaults);
}

std::optional<QVariant> UserDefaults::object(const QString& key) const {
  if (auto stored = storedValue(key)) {
    return stored;
  }
  // Guards the registered map only. The backend has already been asked by now, so its own lock is
  // not held together with this one.
  const std::lock_guard lock(registeredMutex);
  const auto found = registered.constFind(key);
  if (found == registered.constEnd()) {
    return std::nullopt;
  }
  return found.value();
}

namespace {

bool isText(const QVariant& value) {
  return value.typeId() == QMetaType::QString;
}

bool isNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool UserDefaults::boolForKey(const QString& key) const {
  const auto value = object(key);
  if (!value) {
    return false;
  }
  if (value->typeId() == QMetaType::Bool || isNumber(*value)) {
    return value->toBool();
  }
  if (isText(*value)) {
    // The file backend hands booleans back as the texts "true" and "false".
    const QString text = value->toString().trimmed().toLower();
    bool isWholeNumber = false;
    const qint64 number = text.toLongLong(&isWholeNumber);
    // "TRUE", " yes " and "2" count as true; "0", "on" and "1.5" do not, the last because it is no
    // whole number.
    return text == QLatin1String("true") || text == QLatin1String("yes") ||
           (isWholeNumber && number != 0);
  }
  return false;
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const {
  const auto value = object(key);
  // A boolean gives nothing here, although QVariant could write it as "true".
  if (!value || !(isText(*value) || isNumber(*value))) {
    return std::nullopt;
  }
  return value->toString();
}

qint64 UserDefaults::integerForKey(const QString& key) const {
  const auto value = object(key);
  if (!value) {
    return 0;
  }
  if (value->typeId() == QMetaType::Bool) {
    return value->toBool() ? 1 : 0;
  }
  bool converted = false;
  const qint64 number = value->toLongLong(&converted);
  // The text "12" reads as 12, while "8.1" fails to convert and gives 0.
  return converted ? number : 0;
}
