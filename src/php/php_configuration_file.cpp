#include "php/php_configuration_file.h"

#include "base/files/active_file_system.h"
#include "base/files/file_system_error.h"
#include "base/log.h"
#include "php/ini_edit_lock.h"

#include <utility>

namespace {

bool isIniBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
         c == QLatin1Char('\t');
}

// Trims only what ini files count as blank; QString::trimmed would also take Unicode spaces.
QString iniTrimmed(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isIniBlank(text[begin])) {
    ++begin;
  }
  while (end > begin && isIniBlank(text[end - 1])) {
    --end;
  }
  return text.mid(begin, end - begin);
}

// The key part and the value part of `text`: the first non-empty run before an "=" and all that
// follows that "=", when both are there. Leading "=" signs are skipped.
std::optional<std::pair<QString, QString>> keyAndValue(const QString& text) {
  qsizetype cut = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != QLatin1Char('=')) {
      continue;
    }
    if (i > cut) {
      const QString rest = text.mid(i + 1);
      if (rest.isEmpty()) {
        return std::nullopt;
      }
      return std::pair{text.mid(cut, i - cut), rest};
    }
    cut = i + 1;
  }
  return std::nullopt;
}

bool holdsLineBreak(const QString& text) {
  return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

}  // namespace

PhpConfigurationFile::ReplacementError::ReplacementError(ReplacementErrors code)
    : std::runtime_error(code == ReplacementErrors::missingKey      ? "The key is missing."
                         : code == ReplacementErrors::unchangedLine ? "The line stays unchanged."
                                                                    : "The value is invalid."),
      code(code) {
}

PhpConfigurationFile::PhpConfigurationFile(QString filePath, const QString& text)
    : path(std::move(filePath)) {
  state = parsed(text);
}

PhpConfigurationFile::State PhpConfigurationFile::parsed(const QString& text) const {
  State result;
  result.lines = text.split(QLatin1Char('\n'));
  result.extensions = PhpExtension::from(result.lines, path);
  result.content = parseContent(result.lines);
  return result;
}

QList<std::shared_ptr<PhpExtension>> PhpConfigurationFile::extensions() const {
  const std::lock_guard guard(mutex);
  return state.extensions;
}

PhpConfigurationFile::Content PhpConfigurationFile::content() const {
  const std::lock_guard guard(mutex);
  return state.content;
}

QStringList PhpConfigurationFile::lines() const {
  const std::lock_guard guard(mutex);
  return state.lines;
}

bool PhpConfigurationFile::has(const QString& key) const {
  return get(key).has_value();
}

std::optional<PhpConfigurationFile::ConfigValue> PhpConfigurationFile::get(
    const QString& key) const {
  const std::lock_guard guard(mutex);
  for (const auto& section : state.content) {
    const auto found = section.constFind(key);
    if (found != section.constEnd()) {
      return *found;
    }
  }
  return std::nullopt;
}

PhpConfigurationFile::Content PhpConfigurationFile::parseContent(const QStringList& lines) {
  Content content;
  QString section = QStringLiteral("main");
  for (qsizetype index = 0; index < lines.size(); ++index) {
    const QString line = iniTrimmed(lines[index]);
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() >= 2) {
      section = line.mid(1, line.size() - 2);
      continue;
    }
    if (const auto parts = keyAndValue(stripIniLineComment(line))) {
      content[section].insert(iniTrimmed(parts->first),
                              ConfigValue{index, iniTrimmed(parts->second)});
    }
  }
  return content;
}

QString PhpConfigurationFile::stripIniLineComment(const QString& line) {
  QString text = line;
  for (const QChar marker : {QLatin1Char('#'), QLatin1Char(';')}) {
    if (text.isEmpty()) {
      break;
    }
    const qsizetype at = text.indexOf(marker);
    if (at >= 0) {
      text.truncate(at);
    }
  }
  return text;
}

QString PhpConfigurationFile::replacedValueLine(const QString& line, const QString& oldValue,
                                                const QString& newValue) {
  // Only the value itself changes: the key, the blanks around "=" and a trailing comment that
  // happens to repeat the value stay as they are, and a value that holds "=" is found whole.
  const qsizetype separator = line.indexOf(QLatin1Char('='));
  if (separator < 0) {
    return line;
  }
  const qsizetype valueStart = separator + 1;
  if (oldValue.isEmpty()) {
    qsizetype insertAt = valueStart;
    while (insertAt < line.size() && (line[insertAt] == u' ' || line[insertAt] == u'\t')) {
      ++insertAt;
    }
    const bool needsBlank = insertAt < line.size() && insertAt == valueStart;
    return line.left(insertAt) + newValue + (needsBlank ? QStringLiteral(" ") : QString()) +
           line.mid(insertAt);
  }
  const qsizetype found = line.indexOf(oldValue, valueStart);
  if (found < 0) {
    return line;
  }
  return line.left(found) + newValue + line.mid(found + oldValue.size());
}

QString PhpConfigurationFile::readFromDisk(const QString& purpose) const {
  try {
    return ActiveFileSystem::shared()->readString(path);
  } catch (const FileSystemError& error) {
    if (error.code == FileSystemError::invalidEncoding) {
      Log::error(QStringLiteral("Not editing ") + path + QStringLiteral(" ") + purpose +
                 QStringLiteral(": the file is not UTF-8 text, and writing it back would change "
                                "its encoding."));
    } else {
      Log::error(QStringLiteral("Could not read ") + path + QStringLiteral(" ") + purpose +
                 QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
    throw;
  }
}

void PhpConfigurationFile::adopt(const QString& text) {
  {
    const std::lock_guard guard(mutex);
    if (state.lines.join(QLatin1Char('\n')) == text) {
      return;
    }
  }
  State fresh = parsed(text);
  const std::lock_guard guard(mutex);
  state = std::move(fresh);
}

bool PhpConfigurationFile::reload() {
  const IniEditLock editing(path);
  try {
    adopt(readFromDisk(QStringLiteral("again")));
    return true;
  } catch (const FileSystemError&) {
    return false;
  }
}

void PhpConfigurationFile::replace(const QString& key, const QString& newValue) {
  if (holdsLineBreak(newValue)) {
    Log::error(QStringLiteral("Not setting ") + key + QStringLiteral(" in ") + path +
               QStringLiteral(": the new value holds a line break."));
    throw ReplacementError(ReplacementErrors::invalidValue);
  }
  const IniEditLock editing(path);
  // What is on disk now wins over the copy in memory: an extension toggle or an editor may have
  // changed the file since it was read.
  adopt(readFromDisk(QStringLiteral("to set ") + key));
  const std::optional<ConfigValue> entry = get(key);
  if (!entry) {
    throw ReplacementError(ReplacementErrors::missingKey);
  }
  QStringList edited = lines();
  const QString line = edited[entry->lineIndex];
  const QString changed = replacedValueLine(line, entry->value, newValue);
  if (changed == line) {
    Log::warning(QStringLiteral("Not setting ") + key + QStringLiteral(" in ") + path +
                 QStringLiteral(": its line \"") + iniTrimmed(line) +
                 QStringLiteral("\" would stay as it is."));
    throw ReplacementError(ReplacementErrors::unchangedLine);
  }
  edited[entry->lineIndex] = changed;
  const QString text = edited.join(QLatin1Char('\n'));
  try {
    ActiveFileSystem::shared()->writeString(path, text);
  } catch (const FileSystemError& error) {
    Log::error(QStringLiteral("Could not write ") + path + QStringLiteral(": ") +
               QString::fromUtf8(error.what()));
    throw;
  }
  adopt(text);
}
