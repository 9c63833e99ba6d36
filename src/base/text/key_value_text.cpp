/*
 * Splits a text into lines and each line at "=", and collects the cleaned keys and values in a
 * hash.
 */
#include "base/text/key_value_text.h"

#include <QStringList>

namespace {

// Blanks are the space separators of every script, as well as the tab.
bool isBlank(QChar c) {
  return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString cleaned(QStringView piece) {
  qsizetype start = 0;
  qsizetype end = piece.size();
  while (start < end && isBlank(piece[start])) {
    ++start;
  }
  while (end > start && isBlank(piece[end - 1])) {
    --end;
  }
  QString result = piece.mid(start, end - start).toString();
  // Quotes go after the trimming, so blanks inside them survive.
  result.remove(u'"');
  return result;
}

}  // namespace

KeyValueText parseKeyValueText(const QString& path, const QString& text) {
  KeyValueText result{.path = path, .values = {}};
  for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
    if (!line.contains(u'=')) {
      continue;
    }
    // Dropping empty parts leaves "KEY=" with a single piece, which the size test then skips.
    const QStringList pieces = line.split(u'=', Qt::SkipEmptyParts);
    if (pieces.size() < 2) {
      continue;
    }
    const QString key = cleaned(pieces[0]);
    // Tested on the cleaned key, so an indented "#" marks a comment too.
    if (key.startsWith(u'#')) {
      continue;
    }
    result.values.insert(key, cleaned(pieces[1]));
  }
  return result;
}
