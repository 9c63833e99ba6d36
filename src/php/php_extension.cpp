#include "php/php_extension.h"

#include "base/files/active_file_system.h"
#include "base/files/file_system_error.h"
#include "base/log.h"
#include "base/process/sed_in_place.h"
#include "base/test_mode.h"
#include "base/text/platform_regex.h"
#include "php/ini_edit_lock.h"
#include "php/ui_interfaces/main_menu_protocol.h"

#include <QRegularExpression>

#include <optional>

namespace {

// Accepts `extension=redis.so` and `; zend_extension="/opt/x/opcache.so"`, but not
// `extension=redis`, since ".so" is required. Groups 2 and 3 hold the blank after ";" and
// toggledLine() reads them by number, so a new capturing group placed before them would break it.
const QRegularExpression& extensionLinePattern() {
  static const QRegularExpression pattern = platformRegex(QStringLiteral(
      R"re(^(extension|zend_extension|;(\s?)extension|;(\s?)zend_extension)(\s?)(=)(\s?)(?<name>["]?(?:\/?.\/?)+(?:\.so)"?)$)re"));
  return pattern;
}

// What every extension line begins with, whatever follows: the ini parse asks for each line of
// every file, and nearly all of them fail here without the pattern being run.
bool mayBeExtensionLine(QStringView line) {
  const auto namesDirective = [](QStringView text) {
    // front() must not be called on an empty view, and a line of just ";" leads to one.
    if (text.isEmpty()) {
      return false;
    }
    if (text.front() == QLatin1Char('e')) {
      return text.startsWith(u"extension");
    }
    return text.front() == QLatin1Char('z') && text.startsWith(u"zend_extension");
  };
  if (namesDirective(line)) {
    return true;
  }
  // ";" and at most one blank of any kind before the directive.
  return line.startsWith(u';') &&
         (namesDirective(line.sliced(1)) || (line.size() > 1 && namesDirective(line.sliced(2))));
}

// Turns "/opt/x/xdebug.so", quoted or not, into "xdebug". A value of "/.so" matches the pattern
// but leaves no piece, hence the empty name that fromLine() rejects.
QString nameFromGroup(QString group) {
  group.remove(QLatin1Char('"'));
  group.remove(QStringLiteral(".so"));
  const QStringList pieces = group.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return pieces.isEmpty() ? QString() : pieces.last();
}

// Compares exactly, blanks and a trailing "\r" included.
bool holdsLine(const QStringList& lines, const QString& line) {
  return lines.contains(line);
}

// The file's lines, or nothing (with the reason logged) when it cannot be read as UTF-8 text.
std::optional<QStringList> readLines(const QString& path, const QString& purpose) {
  try {
    return ActiveFileSystem::shared()->readString(path).split(QLatin1Char('\n'));
  } catch (const FileSystemError& error) {
    if (error.code == FileSystemError::invalidEncoding) {
      Log::error(QStringLiteral("Not editing ") + path + QStringLiteral(" ") + purpose +
                 QStringLiteral(": the file is not UTF-8 text."));
    } else {
      Log::error(QStringLiteral("Could not read ") + path + QStringLiteral(" ") + purpose +
                 QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
    return std::nullopt;
  }
}

// Edits the file and reads it back: true when no line equals `current` any more and one equals
// `replacement`.
bool replaceWholeLines(const QString& path, const QString& current, const QString& replacement) {
  const auto before = readLines(path, QStringLiteral("to toggle an extension"));
  if (!before) {
    return false;
  }
  // The object's text may date from an earlier parse, so the file is checked before it is touched.
  if (!holdsLine(*before, current)) {
    Log::error(QStringLiteral("Could not toggle the extension line \"") + current.trimmed() +
               QStringLiteral("\": ") + path + QStringLiteral(" no longer holds it."));
    return false;
  }
  // No result is taken from the edit itself; the second read decides whether it worked.
  sedReplaceWholeLines(path, current, replacement);
  const auto after = readLines(path, QStringLiteral("after toggling an extension"));
  if (!after) {
    return false;
  }
  if (holdsLine(*after, current) || !holdsLine(*after, replacement)) {
    Log::error(QStringLiteral("Toggling the extension line \"") + current.trimmed() +
               QStringLiteral("\" in ") + path + QStringLiteral(" did not change the file."));
    return false;
  }
  return true;
}

}  // namespace

// Any ";" in the line makes the extension count as disabled, not just a leading one. A line that
// does not match the pattern leaves the name empty.
PhpExtension::PhpExtension(const QString& line, const QString& file)
    : filePath(file), text(line), isEnabled(!line.contains(QLatin1Char(';'))) {
  const QRegularExpressionMatch match = extensionLinePattern().match(line);
  if (match.hasMatch()) {
    extensionName = nameFromGroup(match.captured(QStringLiteral("name")));
  }
}

// Keeps the file's order, and a line that occurs twice gives two objects.
QList<std::shared_ptr<PhpExtension>> PhpExtension::from(const QStringList& lines,
                                                        const QString& file) {
  QList<std::shared_ptr<PhpExtension>> extensions;
  for (const QString& line : lines) {
    if (auto extension = fromLine(line, file)) {
      extensions.append(std::move(extension));
    }
  }
  return extensions;
}

// The view is copied into a string only after the line has matched, so other lines cost no
// allocation here.
std::shared_ptr<PhpExtension> PhpExtension::fromLine(QStringView line, const QString& file) {
  if (!isExtensionLine(line)) {
    return nullptr;
  }
  auto extension = std::make_shared<PhpExtension>(line.toString(), file);
  if (extension->name().isEmpty()) {
    return nullptr;
  }
  return extension;
}

bool PhpExtension::isExtensionLine(QStringView line) {
  return mayBeExtensionLine(line) && extensionLinePattern().match(line).hasMatch();
}

// Disabling adds "; " without consulting the pattern. Enabling needs a match and a leading ";",
// otherwise the line comes back unchanged, which toggle() takes as a refusal.
QString PhpExtension::toggledLine(const QString& line) {
  if (!line.contains(QLatin1Char(';'))) {
    return QStringLiteral("; ") + line;
  }
  const QRegularExpressionMatch match = extensionLinePattern().match(line);
  if (!match.hasMatch() || !line.startsWith(QLatin1Char(';'))) {
    return line;
  }
  // Exactly one of the two groups after ";" took part in the match; it holds the blank, if any.
  const qsizetype blank = match.capturedLength(2) + match.capturedLength(3);
  // For "; extension=redis.so" the blank counts 1 and two characters go; for ";extension=redis.so"
  // it counts 0 and one goes. Disabling the latter again gives the form with the blank.
  return line.mid(1 + blank);
}

// Needs no lock, as toggling changes the text and the enabled state but not the path.
QString PhpExtension::file() const {
  return filePath;
}

QString PhpExtension::line() const {
  const std::lock_guard guard(mutex);
  return text;
}

QString PhpExtension::name() const {
  const std::lock_guard guard(mutex);
  return extensionName;
}

bool PhpExtension::enabled() const {
  const std::lock_guard guard(mutex);
  return isEnabled;
}

void PhpExtension::toggle() {
  {
    // Held from reading the current text until the new one is stored, so the replacement is worked
    // out and written within one edit.
    const IniEditLock editing(filePath);
    // line() takes and releases the mutex itself, so readers of this object are not kept waiting
    // during the disk work.
    const QString current = line();
    const QString replacement = toggledLine(current);
    if (replacement == current) {
      Log::error(QStringLiteral("Could not toggle the extension line \"") + current.trimmed() +
                 QStringLiteral("\" in ") + filePath +
                 QStringLiteral(": it has no leading \";\" to remove."));
    } else if (replaceWholeLines(filePath, current, replacement)) {
      // Text and enabled state change under one lock. The name is left alone because toggling
      // touches only what precedes the directive.
      const std::lock_guard guard(mutex);
      text = replacement;
      isEnabled = !replacement.contains(QLatin1Char(';'));
    }
  }
  // Comes after the inner block so that the edit lock is already released. The menu is rebuilt
  // after a failed toggle as well.
  if (!isRunningTests()) {
    ActiveMainMenu::shared()->rebuildMenu();
  }
}
