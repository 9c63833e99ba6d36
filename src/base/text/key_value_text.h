#pragma once

#include <QHash>
#include <QString>

// KEY=VALUE lines read from a file such as a site's ".valetrc", with the path they came from.
struct KeyValueText {
  QString path;
  QHash<QString, QString> values;
};

// Reads one KEY=VALUE pair per line. Blanks and tabs around key and value are trimmed and double
// quotes removed; a line whose key begins with "#" is a comment; a line without both a key and a
// value is skipped; a later key replaces an earlier one. Only "\n" ends a line, so a Windows file
// keeps its carriage return at the end of each value.
KeyValueText parseKeyValueText(const QString& path, const QString& text);
