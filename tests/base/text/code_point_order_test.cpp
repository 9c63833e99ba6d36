/*
 * Checks that strings are ordered by code point and not by UTF-16 unit. The two orders differ only
 * where a surrogate pair meets a unit from U+E000 upwards.
 */
#include "base/text/code_point_order.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

TEST(CodePointOrderTest, ComparesAsTheCodePointsDo) {
  struct Case {
    std::u32string a;
    std::u32string b;
    int expected;
  };
  // U+1F600 is stored as D83D DE00, and D83D is below FF21, so comparing units would give -1 where
  // 1 is expected.
  const Case cases[] = {
      {U"", U"", 0},
      {U"a", U"", 1},
      {U"", U"a", -1},
      {U"abc", U"abd", -1},
      {U"Z", U"a", -1},               // upper case before lower case
      {U"\U0001F600", U"\uFF21", 1},  // a pair after the top of the basic plane
      {U"\uD7FF", U"\U00010000", -1},
      {U"\U00010000", U"\U0001F600", -1},
      {U"x\U0001F600", U"x\uE000", 1},
      {U"same", U"same", 0},
  };
  for (const Case& c : cases) {
    const QString a = QString::fromUcs4(c.a.data(), static_cast<qsizetype>(c.a.size()));
    const QString b = QString::fromUcs4(c.b.data(), static_cast<qsizetype>(c.b.size()));
    SCOPED_TRACE(a.toStdString() + " vs " + b.toStdString());
    EXPECT_EQ(compareByCodePoint(a, b), c.expected);
    // Swapping the arguments must flip the sign exactly.
    EXPECT_EQ(compareByCodePoint(b, a), -c.expected);
  }
}

}  // namespace
