#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>

// A string table: every user-visible text is a key looked up here. A key without an entry shows
// as the key itself and is reported once. Where the desktop calls its preferences "Settings",
// every "Preferences" in a text reads "Settings". Safe on any thread.
class Localization {
public:
  Localization(QHash<QString, QString> table, bool preferencesAreCalledSettings);

  // The application's compiled-in table, with the running desktop's wording.
  static Localization& shared();

  // The key→text table of a JSON object; empty, with an error line, when it is not one.
  static QHash<QString, QString> readTable(const QString& path);
  // Every *.json table in `folder`, read as one; a key repeated in a second file is an error.
  static QHash<QString, QString> readTables(const QString& folder);

  QString text(const QString& key) const;
  // The text as a format: %1, %2, ... take `values` in order, in one pass, so a value that
  // itself holds "%2" stays as it is.
  QString text(const QString& key, const QStringList& values) const;

private:
  void reportMissing(const QString& key) const;

  const QHash<QString, QString> table;
  const bool saysSettings;
  mutable std::mutex reportedMutex;
  mutable QSet<QString> reported;
};

// The user-visible text for a key of the application's string table.
QString localized(const QString& key);
// The same, used as a format that `values` fill (%1, %2, ...).
QString localized(const QString& key, const QStringList& values);

// Fills %1 to %99 of `format` with `values` in one pass; a placeholder without a value stays.
QString fillPlaceholders(const QString& format, const QStringList& values);
