/*
 * Looks up user-visible texts by key in a table merged from JSON files, and fills numbered
 * placeholders in them. Both localized() functions go through the one shared instance, which reads
 * its files on first use. A file or entry that cannot be used is logged and left out, and the
 * others still count. The table does not change after construction, so lookups need no lock; the
 * mutex guards just the set of keys already reported.
 */
#include "base/text/localization.h"

#include "base/log.h"
#include "base/platform_dialect.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

Localization::Localization(QHash<QString, QString> table, bool preferencesAreCalledSettings)
    : table(std::move(table)), saysSettings(preferencesAreCalledSettings) {
}

Localization& Localization::shared() {
  // Initialised once, even when several threads arrive together. The desktop's wording is asked
  // for at that moment and kept from then on.
  static Localization instance(readTables(QStringLiteral(":/strings")),
                               PlatformDialect::preferencesAreCalledSettings());
  return instance;
}

QHash<QString, QString> Localization::readTables(const QString& folder) {
  QHash<QString, QString> merged;
  // Sorting by name settles which file wins when a key is repeated: the first one read keeps its
  // text.
  const QStringList names =
      QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
  for (const QString& name : names) {
    const QString path = folder + QLatin1Char('/') + name;
    const QHash<QString, QString> table = readTable(path);
    for (auto entry = table.begin(); entry != table.end(); ++entry) {
      if (merged.contains(entry.key())) {
        Log::error(
            QStringLiteral("The string table %1 repeats the key %2.").arg(path, entry.key()));
        continue;
      }
      merged.insert(entry.key(), entry.value());
    }
  }
  return merged;
}

QHash<QString, QString> Localization::readTable(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    Log::error(QStringLiteral("The string table %1 could not be opened.").arg(path));
    return {};
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  // A failed parse leaves a null document, which is no object either, so this one test covers both
  // cases.
  if (!document.isObject()) {
    Log::error(QStringLiteral("The string table %1 is not a JSON object: %2")
                   .arg(path, error.errorString()));
    return {};
  }
  QHash<QString, QString> result;
  const QJsonObject object = document.object();
  for (auto entry = object.begin(); entry != object.end(); ++entry) {
    if (!entry.value().isString()) {
      Log::error(QStringLiteral("The string table %1 has a text that is not a string: %2")
                     .arg(path, entry.key()));
      continue;
    }
    result.insert(entry.key(), entry.value().toString());
  }
  return result;
}

QString Localization::text(const QString& key) const {
  const auto found = table.constFind(key);
  if (found == table.constEnd()) {
    reportMissing(key);
    return key;
  }
  QString result = *found;
  if (saysSettings) {
    result.replace(QStringLiteral("Preferences"), QStringLiteral("Settings"));
  }
  return result;
}

QString Localization::text(const QString& key, const QStringList& values) const {
  // The "Settings" wording is applied before the values go in, so a value that contains
  // "Preferences" keeps that word.
  return fillPlaceholders(text(key), values);
}

void Localization::reportMissing(const QString& key) const {
  {
    // Lookup and insertion share one lock, so of two threads missing the same key just one logs
    // it. The block ends before the logging, which therefore runs without the lock.
    const std::lock_guard lock(reportedMutex);
    if (reported.contains(key)) {
      return;
    }
    reported.insert(key);
  }
  Log::warning(QStringLiteral("The string table has no text for the key \"%1\".").arg(key));
}

QString localized(const QString& key) {
  return Localization::shared().text(key);
}

QString localized(const QString& key, const QStringList& values) {
  return Localization::shared().text(key, values);
}

QString fillPlaceholders(const QString& format, const QStringList& values) {
  // ASCII digits only, because the number is computed below by subtracting "0".
  auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  QString result;
  result.reserve(format.size());
  qsizetype at = 0;
  while (at < format.size()) {
    const QChar c = format[at];
    // A "%" at the end or before anything but a digit is plain text, so "50% done" comes out
    // unchanged.
    if (c != u'%' || at + 1 >= format.size() || !isDigit(format[at + 1])) {
      result.append(c);
      ++at;
      continue;
    }
    qsizetype end = at + 1;
    int number = 0;
    // At most two digits are read: "%123" is placeholder 12 followed by the text "3".
    while (end < format.size() && end - at <= 2 && isDigit(format[end])) {
      number = number * 10 + (format[end].unicode() - u'0');
      ++end;
    }
    if (number >= 1 && number <= values.size()) {
      result.append(values[number - 1]);
    } else {
      result.append(QStringView(format).mid(at, end - at));
    }
    at = end;
  }
  return result;
}
