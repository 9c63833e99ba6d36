/*
 * Checks how a list of PHP versions is filtered by a constraint such as ^8.0 or >=8.1. Each
 * constraint test builds a collection and passes a table to expectMatches, which compares the
 * matches in order. Strict mode reads an absent patch as 0, while the other mode is looser about
 * patches, in a way that differs by operator.
 */
#include "base/text/php_version_number_collection.h"
#include "support/version_printers.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
  const char* constraint;
  QStringList expected;
};

// Texts keep an absent patch visible, as 8.1 and 8.1.0 differ, and they make failures readable.
QStringList texts(const QList<VersionNumber>& versions) {
  QStringList result;
  for (const VersionNumber& version : versions) {
    result.append(version.text());
  }
  return result;
}

void expectMatches(const PhpVersionNumberCollection& collection, bool strict,
                   std::initializer_list<MatchCase> cases) {
  for (const MatchCase& c : cases) {
    // Names the constraint and the mode, since one test runs many cases.
    SCOPED_TRACE(testing::Message() << c.constraint << (strict ? " strict" : " not strict"));
    EXPECT_EQ(texts(collection.matching(QString::fromUtf8(c.constraint), strict)), c.expected);
  }
}

TEST(PhpVersionNumberCollectionTest, ConstraintsOnVersionsWithoutPatch) {
  const auto collection = PhpVersionNumberCollection::make({"7.4", "8.0", "8.1", "8.2"});
  // A caret stays within the major, so ^7.4 finds 7.4 alone. A tilde with two numbers lets the
  // minor rise, but with three it holds the minor: ~8.0 reaches 8.2, while ~8.1.3 finds only 8.1.
  // An 8.1 without patch passes >8.1.3 and fails <8.1.3. A constraint that cannot be read gives an
  // empty list.
  expectMatches(collection, false,
                {
                    {"8.1", {"8.1"}},
                    {"8.1.3", {"8.1"}},
                    {"^8.0", {"8.0", "8.1", "8.2"}},
                    {"^7.4", {"7.4"}},
                    {"^8.1.3", {"8.1", "8.2"}},
                    {"~8.0", {"8.0", "8.1", "8.2"}},
                    {"~8.1.3", {"8.1"}},
                    {">=8.1", {"8.1", "8.2"}},
                    {">8.1", {"8.2"}},
                    {">8.1.3", {"8.1", "8.2"}},
                    {"<=8.0", {"7.4", "8.0"}},
                    {"<8.1", {"7.4", "8.0"}},
                    {"<8.1.3", {"7.4", "8.0"}},
                    {">= 8.1", {}},
                    {"8", {}},
                    {"^8.1 || ^8.2", {}},
                    {"8.1.*", {}},
                    {"8.1.2.3", {}},
                    {"v8.1", {}},
                    {"", {}},
                    // What the callers trim away stops a match when left in.
                    {"^8.1\n", {}},
                    {"^8\u20281", {}},
                    // A wildcard separator is read like a dot, multi-byte or not.
                    {"^8\u00b71", {"8.1", "8.2"}},
                });
}

TEST(PhpVersionNumberCollectionTest, PatchesStrictAndNotStrict) {
  const auto collection = PhpVersionNumberCollection::make({"8.1.0", "8.1.5", "8.2.1"});
  // Here 8.1 means 8.1.0, so it equals only that version, and >8.1 already admits 8.1.5.
  expectMatches(collection, true,
                {
                    {"8.1", {"8.1.0"}},
                    {"8.1.5", {"8.1.5"}},
                    {">8.1", {"8.1.5", "8.2.1"}},
                    {">=8.1.5", {"8.1.5", "8.2.1"}},
                    {"<8.1", {}},
                    {"<=8.1.4", {"8.1.0"}},
                    {"~8.1.3", {"8.1.5"}},
                    {"^8.1.3", {"8.1.5", "8.2.1"}},
                });
  // Limits on the patch loosen here: >=8.1.5 admits 8.1.0, and <8.1 admits both 8.1 versions. The
  // tilde still compares patches, so ~8.1.3 refuses 8.1.0.
  expectMatches(collection, false,
                {
                    {"8.1", {"8.1.0", "8.1.5"}},
                    {"<8.1", {"8.1.0", "8.1.5"}},
                    {">8.1", {"8.2.1"}},
                    {">=8.1.5", {"8.1.0", "8.1.5", "8.2.1"}},
                    {"<=8.1.4", {"8.1.0", "8.1.5"}},
                    {"~8.1.3", {"8.1.5"}},
                });
}

TEST(PhpVersionNumberCollectionTest, AVersionWithoutPatchAgainstAConstraintWithOne) {
  const auto collection = PhpVersionNumberCollection::make({"8.1", "8.1.2"});
  // Not strict, an absent patch passes a tilde constraint with a patch; strict, it is 0.
  expectMatches(collection, false, {{"~8.1.3", {"8.1"}}, {"8.1.2", {"8.1", "8.1.2"}}});
  // The version counts as 8.1.0 for the comparison, but the result still carries it as 8.1.
  expectMatches(collection, true, {{"~8.1.3", {}}, {"8.1.0", {"8.1"}}, {">=8.1.2", {"8.1.2"}}});
}

TEST(PhpVersionNumberCollectionTest, MakeKeepsOrderAndSkipsTextsWithoutVersion) {
  // VersionNumber::make throws for a text without a version; this one leaves the text out and goes
  // on.
  const auto collection = PhpVersionNumberCollection::make({"8.2", "none", "7.4.33", "8.0"});
  EXPECT_EQ(texts(collection.versions), QStringList({"8.2", "7.4.33", "8.0"}));
  EXPECT_EQ(collection.first(), VersionNumber::make("8.2"));
  EXPECT_EQ(PhpVersionNumberCollection{}.first(), std::nullopt);
  EXPECT_TRUE(PhpVersionNumberCollection{}.matching("^8.1", false).isEmpty());
  EXPECT_EQ(collection, PhpVersionNumberCollection::make({"8.2", "7.4.33", "8.0"}));
  // Equality depends on the order, which is the order given and not a sorted one.
  EXPECT_NE(collection, PhpVersionNumberCollection::make({"8.2", "8.0", "7.4.33"}));
}

}  // namespace
