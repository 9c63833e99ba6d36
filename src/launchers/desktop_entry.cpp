#include "launchers/desktop_entry.h"

#include <QStringView>

#include <algorithm>

namespace {

// The escapes of a desktop entry's string values: \s \n \t \r and \\.
QString unescapeValue(QStringView value) {
  QString result;
  result.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c != QLatin1Char('\\') || i + 1 == value.size()) {
      result += c;
      continue;
    }
    const QChar next = value[++i];
    switch (next.unicode()) {
      case 's':
        result += QLatin1Char(' ');
        break;
      case 'n':
        result += QLatin1Char('\n');
        break;
      case 't':
        result += QLatin1Char('\t');
        break;
      case 'r':
        result += QLatin1Char('\r');
        break;
      case '\\':
        result += QLatin1Char('\\');
        break;
      default:
        result += c;
        result += next;
    }
  }
  return result;
}

bool isFileFieldCode(QChar code) {
  return code == QLatin1Char('f') || code == QLatin1Char('F') || code == QLatin1Char('u') ||
         code == QLatin1Char('U');
}

bool isEscapableInQuotes(QChar c) {
  return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
         c == QLatin1Char('\\');
}

// One word of an Exec line while it is being read.
struct Word {
  QString text;
  bool started = false;      // holds text or a quoted part, even an empty one
  bool hadFileCode = false;  // %f %F %u or %U stood in it
};

class ExecSplitter {
public:
  std::optional<ExecWords> split(const QString& line) {
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
      const QChar c = line[i];
      if (quoted) {
        if (c == QLatin1Char('"')) {
          quoted = false;
        } else if (c == QLatin1Char('\\') && i + 1 < line.size() &&
                   isEscapableInQuotes(line[i + 1])) {
          word.text += line[++i];
        } else {
          word.text += c;
        }
      } else if (c == QLatin1Char('"')) {
        quoted = true;
        word.started = true;
      } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
        finishWord();
      } else if (c == QLatin1Char('%') && i + 1 < line.size()) {
        fieldCode(line[++i]);
      } else {
        word.text += c;
        word.started = true;
      }
    }
    if (quoted) {
      return std::nullopt;
    }
    finishWord();
    if (result.words.isEmpty()) {
      return std::nullopt;
    }
    return result;
  }

private:
  void fieldCode(QChar code) {
    if (code == QLatin1Char('%')) {
      word.text += code;
      word.started = true;
      return;
    }
    word.hadFileCode = word.hadFileCode || isFileFieldCode(code);
  }

  void finishWord() {
    if (word.hadFileCode && !result.pathWord) {
      // A code standing alone marks the place of the path; one inside a word is only removed.
      if (!word.started) {
        result.pathWord = result.words.size();
      }
    }
    if (word.started) {
      result.words.append(word.text);
    }
    word = Word{};
  }

  Word word;
  ExecWords result;
};

}  // namespace

QStringList ProgramLaunch::argumentsFor(const QString& path) const {
  QStringList result = arguments;
  result.insert(std::clamp<qsizetype>(pathPosition, 0, result.size()), path);
  return result;
}

std::optional<DesktopEntry> DesktopEntry::parse(const QString& text) {
  std::optional<DesktopEntry> entry;
  bool inMainGroup = false;
  for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
      continue;
    }
    if (line.startsWith(QLatin1Char('['))) {
      if (entry && inMainGroup) {
        break;  // the groups after the main one describe actions
      }
      inMainGroup = line == QLatin1String("[Desktop Entry]");
      if (inMainGroup) {
        entry.emplace();
      }
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (!inMainGroup || equals < 0) {
      continue;
    }
    const QStringView key = line.left(equals).trimmed();
    const QStringView value = line.mid(equals + 1).trimmed();
    if (key == QLatin1String("Type")) {
      entry->type = unescapeValue(value);
    } else if (key == QLatin1String("Name")) {
      entry->name = unescapeValue(value);
    } else if (key == QLatin1String("Exec")) {
      entry->exec = unescapeValue(value);
    } else if (key == QLatin1String("TryExec")) {
      entry->tryExec = unescapeValue(value);
    } else if (key == QLatin1String("Hidden")) {
      entry->hidden = value == QLatin1String("true");
    } else if (key == QLatin1String("NoDisplay")) {
      entry->noDisplay = value == QLatin1String("true");
    }
  }
  return entry;
}

std::optional<ExecWords> DesktopEntry::execWords() const {
  return ExecSplitter().split(exec);
}
