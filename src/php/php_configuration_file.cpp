#include "php/php_configuration_file.h"

#include "base/files/active_file_system.h"
#include "base/files/file_system_error.h"
#include "base/log.h"
#include "php/ini_edit_lock.h"

#include <optional>
#include <utility>

namespace {

using ConfigValue = PhpConfigurationFile::ConfigValue;

// Keys before any header belong here.
constexpr QStringView mainSection = u"main";

bool isIniBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
         c == QLatin1Char('\t');
}

// Trims only what ini files count as blank; QString::trimmed would also take Unicode spaces.
QStringView iniTrimmed(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isIniBlank(text[begin])) {
    ++begin;
  }
  while (end > begin && isIniBlank(text[end - 1])) {
    --end;
  }
  return text.sliced(begin, end - begin);
}

// The text before the first "#" or ";": cutting at the first "#" and then at the first ";" of
// what is left comes to the same.
QStringView withoutComment(QStringView line) {
  for (qsizetype i = 0; i < line.size(); ++i) {
    if (line[i] == QLatin1Char('#') || line[i] == QLatin1Char(';')) {
      return line.first(i);
    }
  }
  return line;
}

// The key part and the value part of `text`: the first non-empty run before an "=" and all that
// follows that "=", when both are there. Leading "=" signs are skipped.
std::optional<std::pair<QStringView, QStringView>> keyAndValue(QStringView text) {
  qsizetype cut = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != QLatin1Char('=')) {
      continue;
    }
    if (i > cut) {
      const QStringView rest = text.sliced(i + 1);
      if (rest.isEmpty()) {
        return std::nullopt;
      }
      return std::pair{text.sliced(cut, i - cut), rest};
    }
    cut = i + 1;
  }
  return std::nullopt;
}

// What one line of an ini file says: a section header, a key with its value, or nothing.
struct IniLine {
  std::optional<QStringView> header;                           // the name between the brackets
  std::optional<std::pair<QStringView, QStringView>> setting;  // the key and the value, trimmed
};

// The header test runs before comments are removed, so "[PHP] ; note" is no header.
IniLine readIniLine(QStringView untrimmed) {
  const QStringView line = iniTrimmed(untrimmed);
  if (line.size() >= 2 && line.front() == QLatin1Char('[') && line.back() == QLatin1Char(']')) {
    return {line.sliced(1, line.size() - 2), std::nullopt};
  }
  if (const auto parts = keyAndValue(withoutComment(line))) {
    return {std::nullopt, std::pair{iniTrimmed(parts->first), iniTrimmed(parts->second)}};
  }
  return {};
}

// A later line of a key in the same section takes the place of the earlier one.
void store(PhpConfigurationFile::Content& content, QStringView section, QStringView key,
           QStringView value, qsizetype lineIndex) {
  content[section.toString()].insert(key.toString(), ConfigValue{lineIndex, value.toString()});
}

// Where the line of that 0-based index begins and ends (before its "\n") in `text`.
std::pair<qsizetype, qsizetype> lineBounds(QStringView text, qsizetype index) {
  qsizetype begin = 0;
  for (qsizetype line = 0; line < index; ++line) {
    begin = text.indexOf(QLatin1Char('\n'), begin) + 1;
  }
  const qsizetype end = text.indexOf(QLatin1Char('\n'), begin);
  return {begin, end < 0 ? text.size() : end};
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
  // One pass over the text, each line read where it stands. The views stay valid: the state
  // shares the text's buffer and never writes to it.
  State result{text, {}, {}};
  const QStringView all(std::as_const(result.text));
  QStringView section = mainSection;
  qsizetype begin = 0;
  for (qsizetype index = 0;; ++index) {
    const qsizetype end = all.indexOf(QLatin1Char('\n'), begin);
    const QStringView line = all.sliced(begin, (end < 0 ? all.size() : end) - begin);
    const IniLine read = readIniLine(line);
    if (read.header) {
      section = *read.header;
    } else if (read.setting) {
      result.entries.push_back({index, section, read.setting->first, read.setting->second});
    }
    if (auto extension = PhpExtension::fromLine(line, path)) {
      result.extensions.append(std::move(extension));
    }
    if (end < 0) {
      break;
    }
    begin = end + 1;
  }
  return result;
}

QList<std::shared_ptr<PhpExtension>> PhpConfigurationFile::extensions() const {
  const std::lock_guard guard(mutex);
  return state.extensions;
}

PhpConfigurationFile::Content PhpConfigurationFile::content() const {
  Content content;
  const std::lock_guard guard(mutex);
  for (const Entry& entry : state.entries) {
    store(content, entry.section, entry.key, entry.value, entry.lineIndex);
  }
  return content;
}

QStringList PhpConfigurationFile::lines() const {
  QString text;
  {
    const std::lock_guard guard(mutex);
    text = state.text;
  }
  return text.split(QLatin1Char('\n'));
}

bool PhpConfigurationFile::has(const QString& key) const {
  return get(key).has_value();
}

std::optional<PhpConfigurationFile::ConfigValue> PhpConfigurationFile::get(
    const QString& key) const {
  // The last line of the key is the one its section keeps; when several sections hold the key,
  // any of them may answer.
  const std::lock_guard guard(mutex);
  for (auto entry = state.entries.crbegin(); entry != state.entries.crend(); ++entry) {
    if (entry->key == key) {
      return ConfigValue{entry->lineIndex, entry->value.toString()};
    }
  }
  return std::nullopt;
}

PhpConfigurationFile::Content PhpConfigurationFile::parseContent(const QStringList& lines) {
  Content content;
  QStringView section = mainSection;
  for (qsizetype index = 0; index < lines.size(); ++index) {
    const IniLine read = readIniLine(lines[index]);
    if (read.header) {
      section = *read.header;
    } else if (read.setting) {
      store(content, section, read.setting->first, read.setting->second, index);
    }
  }
  return content;
}

QString PhpConfigurationFile::stripIniLineComment(const QString& line) {
  return withoutComment(line).toString();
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
    if (state.text == text) {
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
  QString current;
  {
    const std::lock_guard guard(mutex);
    current = state.text;
  }
  const auto [begin, end] = lineBounds(current, entry->lineIndex);
  const QString line = current.sliced(begin, end - begin);
  const QString changed = replacedValueLine(line, entry->value, newValue);
  if (changed == line) {
    Log::warning(QStringLiteral("Not setting ") + key + QStringLiteral(" in ") + path +
                 QStringLiteral(": its line \"") + iniTrimmed(line).toString() +
                 QStringLiteral("\" would stay as it is."));
    throw ReplacementError(ReplacementErrors::unchangedLine);
  }
  // The one line changes; the rest of the text is copied once, as it stands.
  QString text;
  text.reserve(current.size() - line.size() + changed.size());
  text.append(QStringView(current).first(begin))
      .append(changed)
      .append(QStringView(current).sliced(end));
  try {
    ActiveFileSystem::shared()->writeString(path, text);
  } catch (const FileSystemError& error) {
    Log::error(QStringLiteral("Could not write ") + path + QStringLiteral(": ") +
               QString::fromUtf8(error.what()));
    throw;
  }
  adopt(text);
}
