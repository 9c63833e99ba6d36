#pragma once

#include "php/php_extension.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

// One ini file of the active PHP installation, parsed into its lines, its key table and its
// extension lines. The active installation, the menu and the presets share one object (through
// std::shared_ptr) from the main thread and background jobs, so every read returns a copy.
class PhpConfigurationFile {
public:
  struct ConfigValue {
    qsizetype lineIndex = 0;  // 0-based; every line counts, comments and headers too
    QString value;            // comment removed, trimmed

    bool operator==(const ConfigValue&) const = default;
  };

  // Section name (keys before any header belong to "main") to key to value; a section is present
  // only when it holds a key. Neither level has a meaningful order.
  using Content = QHash<QString, QHash<QString, ConfigValue>>;

  enum class ReplacementErrors {
    missingKey,     // no section of the file (as it is on disk now) holds the key
    unchangedLine,  // the old value does not stand where it can be replaced: nothing to write
    invalidValue,   // the new value holds a line break, which would add lines to the file
  };

  class ReplacementError : public std::runtime_error {
  public:
    explicit ReplacementError(ReplacementErrors code);
    ReplacementErrors code;
  };

  // Does not read the disk: the caller has read `text` from `filePath`, which is absolute.
  PhpConfigurationFile(QString filePath, const QString& text);

  PhpConfigurationFile(const PhpConfigurationFile&) = delete;
  PhpConfigurationFile& operator=(const PhpConfigurationFile&) = delete;

  QString filePath() const { return path; }
  QList<std::shared_ptr<PhpExtension>> extensions() const;
  Content content() const;
  // The text cut at every "\n": a CRLF file keeps its "\r" at the end of each line, and a text
  // ending in "\n" gives a last, empty line.
  QStringList lines() const;

  // Whether any section holds the key (compared exactly).
  bool has(const QString& key) const;
  // The key's entry; when several sections hold it, any one of them.
  std::optional<ConfigValue> get(const QString& key) const;

  // Reads the file again, replaces the key's value in its line and writes the file back
  // atomically (keeping its mode, and a symbolic link in place), changing no other byte. Throws
  // ReplacementError, or the FileSystemError of the read (a file that is no longer UTF-8 text is
  // refused, never re-encoded) or of the write. The object takes the new text only once it is on
  // disk; a failed read leaves the object as it was. Blocks: call it from a background job.
  void replace(const QString& key, const QString& newValue);

  // Reads the file again and rebuilds lines, extensions and content. False, with a log line and
  // the object as it was, when the file cannot be read as UTF-8 text. Waits for an edit of the
  // file that is under way, so it never takes a state older than that edit's.
  bool reload();

  static Content parseContent(const QStringList& lines);
  // The text before the first "#", then before the first ";": quotes do not protect either.
  static QString stripIniLineComment(const QString& line);
  // `line` with its value `oldValue` (the first occurrence after the first "=") replaced by
  // `newValue`; an empty value is filled in after the blanks that follow "=".
  static QString replacedValueLine(const QString& line, const QString& oldValue,
                                   const QString& newValue);

private:
  // One key's line, as views into the state's text, which never changes while the state holds
  // it: the parse makes no string of its own, and a value becomes one only when it is asked for.
  struct Entry {
    qsizetype lineIndex;
    QStringView section;
    QStringView key;
    QStringView value;
  };

  // The text is kept whole and the lines are cut from it only when asked for.
  struct State {
    QString text;
    QList<std::shared_ptr<PhpExtension>> extensions;
    std::vector<Entry> entries;  // in line order
  };

  State parsed(const QString& text) const;
  // The file's text now, or the read's FileSystemError (logged).
  QString readFromDisk(const QString& purpose) const;
  // Makes `text` the object's state unless it already is (extension objects stay then).
  void adopt(const QString& text);

  const QString path;
  mutable std::mutex mutex;
  State state;
};
