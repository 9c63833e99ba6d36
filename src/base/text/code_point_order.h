#pragma once

#include <QStringView>

// Compares two texts code point by code point. QString's own comparison goes by UTF-16 units, so
// a character outside the basic plane (a surrogate pair, 0xD800 and up) would sort before U+E000
// to U+FFFF; here it sorts after them, by its code point.
int compareByCodePoint(QStringView a, QStringView b);

inline bool codePointLess(QStringView a, QStringView b) {
  return compareByCodePoint(a, b) < 0;
}
