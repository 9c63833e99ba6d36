/*
 * Builds sed command lines from literal texts and runs them through the active shell. Each text
 * passes two layers in a fixed order: it is first escaped for sed, then the finished expression is
 * quoted for the shell, so the quotes also cover the backslashes that the escaping added. The
 * functions that return a command line run nothing; they only look for gsed to choose the program
 * and its options.
 */
#include "base/process/sed_in_place.h"

#include "base/files/active_file_system.h"
#include "base/paths.h"
#include "base/platform_dialect.h"
#include "base/process/active_shell.h"
#include "base/process/shell_quote.h"

#include <QStringList>

namespace {

// Goes over the source once, so a backslash added here is not escaped again. Both callers pass a
// two-character `newline`, so the result is at most twice as long as the text and fits the
// reserved space. With the pattern's set, "a.b/c" becomes "a\.b\/c".
QString escapeEach(const QString& text, QStringView special, const QString& newline) {
  QString escaped;
  escaped.reserve(text.size() * 2);
  for (const QChar c : text) {
    if (c == QLatin1Char('\n')) {
      escaped += newline;
    } else {
      if (special.contains(c)) {
        escaped += QLatin1Char('\\');
      }
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace

QString sedLiteralPattern(const QString& search) {
  // A line never holds a line feed, so "\n" simply never matches; it must not end the pattern.
  return escapeEach(search, u"\\/.*[]^$", QStringLiteral("\\n"));
}

// An unescaped "&" would insert the matched text, so "a & b" becomes "a \& b". Characters such as
// "." and "*" are plain in a replacement and stay as they are.
QString sedLiteralReplacement(const QString& replacement) {
  // A backslash before a real line feed is how sed inserts one.
  return escapeEach(replacement, u"\\/&", QStringLiteral("\\\n"));
}

namespace {

// The sed command line that applies `expression` to `file` in place.
QString sedCommandLine(const QString& file, const QString& expression) {
  const QString gsed = Paths::binPath() + QStringLiteral("/gsed");
  // This one check picks both the program and its dialect, which must agree: with gsed present the
  // GNU options are used even if the system's sed is not GNU.
  const bool useGsed = ActiveFileSystem::shared()->fileExists(gsed);
  const bool gnu = useGsed || PlatformDialect::systemSedIsGnu;

  QStringList words{useGsed ? shellQuote(gsed) : QStringLiteral("sed")};
  for (const QString& option : PlatformDialect::sedInPlaceOptions(gnu)) {
    // An empty option has to be written as '' to reach sed as an argument of its own; bare, it
    // would vanish between the blanks. Other options go in unquoted and so must be plain words.
    words << (option.isEmpty() ? shellQuote(option) : option);
  }
  words << shellQuote(expression) << shellQuote(file);
  return words.join(QLatin1Char(' '));
}

}  // namespace

QString sedInPlaceCommandLine(const QString& file, const QString& search,
                              const QString& replacement) {
  // Replacing "8.1" with "8.2" gives s/8\.1/8.2/g, where the escaped dot keeps "801" from
  // matching.
  return sedCommandLine(file, QStringLiteral("s/") + sedLiteralPattern(search) + QLatin1Char('/') +
                                  sedLiteralReplacement(replacement) + QStringLiteral("/g"));
}

void sedInPlace(const QString& file, const QString& search, const QString& replacement) {
  ActiveShell::shared()->runQuietly(sedInPlaceCommandLine(file, search, replacement));
}

QString sedReplaceWholeLinesCommandLine(const QString& file, const QString& line,
                                        const QString& replacement) {
  // The anchors are added after the escaping, so they keep their special meaning. A whole line can
  // match only once, so no "g" is needed.
  return sedCommandLine(file, QStringLiteral("s/^") + sedLiteralPattern(line) +
                                  QStringLiteral("$/") + sedLiteralReplacement(replacement) +
                                  QLatin1Char('/'));
}

void sedReplaceWholeLines(const QString& file, const QString& line, const QString& replacement) {
  ActiveShell::shared()->runQuietly(sedReplaceWholeLinesCommandLine(file, line, replacement));
}
