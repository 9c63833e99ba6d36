/*
 * Runs survivesUtf8() over a table of texts: those made of whole characters must pass, byte-order
 * marks and noncharacters included, and those with an unpaired surrogate must not.
 */
#include "base/text/utf8_round_trip.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8RoundTripTest, OnlyHalvesOfSurrogatePairsHaveNoUtf8Form) {
  // Having both halves is not enough, their order counts: DE00 then D83D fails, while D83D then
  // DE00 is the whole pair F0 9F 98 80. An empty text passes, having nothing to lose.
  const struct {
    const char* name;
    QString text;
    bool survives;
  } cases[] = {
      {"empty", QString(), true},
      {"plain", QStringLiteral("shop"), true},
      // Built from its character: QString::fromUtf8 drops a leading byte-order mark.
      {"a leading byte-order mark", QChar(0xFEFF) + QStringLiteral("shop"), true},
      {"a byte-order mark alone", QString(QChar(0xFEFF)), true},
      {"a byte-order mark inside", QString::fromUtf8("sh\xEF\xBB\xBFop"), true},
      {"a noncharacter", QString::fromUtf8("shop\xEF\xBF\xBF"), true},
      {"another noncharacter", QString::fromUtf8("\xEF\xB7\x90shop"), true},
      {"a whole pair", QString::fromUtf8("\xF0\x9F\x98\x80"), true},
      {"a high half", QString(QChar(0xD800)) + QLatin1Char('x'), false},
      {"a low half", QLatin1Char('x') + QString(QChar(0xDC00)), false},
      {"the halves the wrong way round", QString(QChar(0xDE00)) + QString(QChar(0xD83D)), false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(survivesUtf8(test.text), test.survives);
  }
}

}  // namespace
