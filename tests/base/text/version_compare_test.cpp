/*
 * Checks the ordering of version texts whose lengths may differ. Pairs from a table go through
 * versionCompare, and both the result and the expectation are turned into words for the
 * comparison.
 */
#include "base/text/version_compare.h"

#include <gtest/gtest.h>

namespace {

// Words make a failure readable, where an ordering value has no text of its own.
const char* name(std::strong_ordering order) {
  if (order < 0) {
    return "ascending";
  }
  return order > 0 ? "descending" : "same";
}

TEST(VersionCompareTest, PadsWithZerosAndComparesDigitRunsByValue) {
  const struct {
    QString lhs;
    QString rhs;
    std::strong_ordering expected;
  } cases[] = {
      {"8.2", "8.10", std::strong_ordering::less},
      {"8.10", "8.9", std::strong_ordering::greater},
      {"2.16.2", "2.16", std::strong_ordering::greater},
      {"2.16", "2.16.2", std::strong_ordering::less},
      {"3.0", "3.0.0", std::strong_ordering::equal},
      {"2.16", "2.16.0.0", std::strong_ordering::equal},
      {"6.1.0", "6.1.0", std::strong_ordering::equal},
      {"10", "9.9", std::strong_ordering::greater},
      {"1.9", "1.10", std::strong_ordering::less},
      {"99999999999999999999999.1", "99999999999999999999998.9", std::strong_ordering::greater},
      {"", "", std::strong_ordering::equal},
      {"", "0", std::strong_ordering::less},
      {"5.8.0-beta", "5.8.0-dev", std::strong_ordering::less},
      {QString::fromUtf8("1.0-\u03b2"), QString::fromUtf8("1.0-\u03b1"),
       std::strong_ordering::greater},
      {"8.1\n", "8.1", std::strong_ordering::greater},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lhs.toStdString() << " vs " << c.rhs.toStdString());
    EXPECT_STREQ(name(versionCompare(c.lhs, c.rhs)), name(c.expected));
  }
}

}  // namespace
