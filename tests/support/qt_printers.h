#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

// Readable failure messages for the Qt values the end-to-end checks compare.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '{';
  for (qsizetype index = 0; index < list.size(); ++index) {
    *out << (index == 0 ? "" : ", ");
    PrintTo(list[index], out);
  }
  *out << '}';
}
