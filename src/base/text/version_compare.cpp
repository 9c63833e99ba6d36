/*
 * Orders two version texts, reading runs of digits as numbers and comparing other characters by
 * their UTF-16 value. versionCompare() first pads the shorter text with ".0" components, then
 * numericCompare() walks both in step. Equal therefore does not mean identical: "8.1", "8.1.0" and
 * "8.01" all rank the same.
 */
#include "base/text/version_compare.h"

#include <QStringList>

#include <algorithm>

namespace {

bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

qsizetype digitRunEnd(QStringView text, qsizetype from) {
  while (from < text.size() && isAsciiDigit(text[from])) {
    ++from;
  }
  return from;
}

// Compares two runs of digits by value, however long they are: leading zeros do not count.
std::strong_ordering compareDigitRuns(QStringView lhs, QStringView rhs) {
  auto withoutLeadingZeros = [](QStringView run) {
    qsizetype start = 0;
    while (start < run.size() && run[start] == u'0') {
      ++start;
    }
    return run.mid(start);
  };
  const QStringView a = withoutLeadingZeros(lhs);
  const QStringView b = withoutLeadingZeros(rhs);
  // Without leading zeros the longer run is the larger number, and runs of equal length compare
  // digit by digit. Nothing is converted to an integer, so nothing can overflow.
  if (a.size() != b.size()) {
    return a.size() <=> b.size();
  }
  const int byDigits = a.compare(b);
  return byDigits <=> 0;
}

// Digit runs by value, all else character by character.
std::strong_ordering numericCompare(QStringView lhs, QStringView rhs) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < lhs.size() && j < rhs.size()) {
    // Whole runs are compared, so "8.10" ranks above "8.9". The positions advance separately
    // because equal runs such as "01" and "1" differ in length.
    if (isAsciiDigit(lhs[i]) && isAsciiDigit(rhs[j])) {
      const qsizetype lhsEnd = digitRunEnd(lhs, i);
      const qsizetype rhsEnd = digitRunEnd(rhs, j);
      const auto order = compareDigitRuns(lhs.mid(i, lhsEnd - i), rhs.mid(j, rhsEnd - j));
      if (order != 0) {
        return order;
      }
      i = lhsEnd;
      j = rhsEnd;
      continue;
    }
    if (lhs[i] != rhs[j]) {
      return lhs[i].unicode() <=> rhs[j].unicode();
    }
    ++i;
    ++j;
  }
  return (lhs.size() - i) <=> (rhs.size() - j);
}

QString paddedTo(const QString& text, qsizetype components) {
  QStringList parts = text.split(u'.');
  while (parts.size() < components) {
    parts.append(QStringLiteral("0"));
  }
  return parts.join(u'.');
}

}  // namespace

std::strong_ordering versionCompare(const QString& lhs, const QString& rhs) {
  // One more than the dots: "8.1" against "8.1.3" gives 3.
  const qsizetype components = std::max(lhs.count(u'.'), rhs.count(u'.')) + 1;
  return numericCompare(paddedTo(lhs, components), paddedTo(rhs, components));
}
