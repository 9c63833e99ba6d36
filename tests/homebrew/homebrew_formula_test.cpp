/*
 * Pins formula equality to the name, letter case included, and the elevation flag, with equal
 * formulae sharing a hash.
 */
#include "homebrew/homebrew_formula.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(HomebrewFormulaTest, EqualByNameAndElevation) {
  const HomebrewFormula elevated(QStringLiteral("php@8.1"), true);
  const HomebrewFormula plain(QStringLiteral("php@8.1"), false);
  EXPECT_NE(elevated, plain);
  EXPECT_NE(elevated, HomebrewFormula(QStringLiteral("php@8.2"), true));
  EXPECT_NE(elevated, HomebrewFormula(QStringLiteral("PHP@8.1"), true));

  const HomebrewFormula nginx(QStringLiteral("nginx"), true);
  const HomebrewFormula again(QString::fromLatin1("ngi") + QStringLiteral("nx"), true);
  EXPECT_EQ(nginx, again);
  EXPECT_EQ(qHash(nginx), qHash(again));
  // nginx and again collapse into one element, while elevated and plain stay apart, so four
  // inserts leave three.
  EXPECT_EQ(QSet<HomebrewFormula>({nginx, again, elevated, plain}).size(), 3);
}

}  // namespace
