/*
 * Checks the reading of version numbers from text in two ways. parse() needs the whole text to fit
 * the pattern of one constraint form and gives nullopt otherwise, while make() searches for the
 * first version anywhere and throws if there is none. The remaining tests cover the text forms,
 * equality and hashing, the patterns behind the match types, and VersionExtractor, which gives the
 * matched text instead of numbers.
 */
#include "base/text/version_number.h"
#include "base/text/version_extractor.h"
#include "support/version_printers.h"

#include <gtest/gtest.h>
#include <QSet>

#include <optional>

namespace {

using MatchType = VersionNumber::MatchType;

struct ParseCase {
  const char* name;
  QString text;
  MatchType type;
  // nullopt means that parse() must refuse the text.
  std::optional<VersionNumber> expected;
};

// A patch left out stays absent, which is not the same as passing 0.
VersionNumber v(std::int64_t major, std::int64_t minor, std::optional<std::int64_t> patch = {}) {
  // Designated initialisers need VersionNumber to stay an aggregate with its members declared in
  // this order.
  return VersionNumber{.major = major, .minor = minor, .patch = patch};
}

// Shows the case by name in failures instead of as a dump of its bytes.
void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << c.name;
}

class VersionParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(VersionParseTest, ReadsTheTextWithThePatternOfItsForm) {
  EXPECT_EQ(VersionNumber::parse(GetParam().text, GetParam().type), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, VersionParseTest,
    testing::Values(
        ParseCase{"MajorMinor", "8.1", MatchType::versionOnly, v(8, 1)},
        ParseCase{"WithPatch", "8.1.12", MatchType::versionOnly, v(8, 1, 12)},
        ParseCase{"TwoDigitMinor", "8.10", MatchType::versionOnly, v(8, 10)},
        ParseCase{"TrailingDotIsNoPatch", "8.1.", MatchType::versionOnly, v(8, 1)},
        ParseCase{"DashIsAWildcard", "8-1", MatchType::versionOnly, v(8, 1)},
        ParseCase{"LetterIsAWildcard", "8x1", MatchType::versionOnly, v(8, 1)},
        ParseCase{"WildcardBeforePatch", "8.1x2", MatchType::versionOnly, v(8, 1, 2)},
        ParseCase{"NoSeparator", "81", MatchType::versionOnly, std::nullopt},
        ParseCase{"MajorOnly", "8", MatchType::versionOnly, std::nullopt},
        ParseCase{"FourNumbers", "8.1.2.3", MatchType::versionOnly, std::nullopt},
        ParseCase{"LeadingLetter", "v8.1", MatchType::versionOnly, std::nullopt},
        ParseCase{"Caret", "^8.1.2", MatchType::caretVersionRange, v(8, 1, 2)},
        ParseCase{"Tilde", "~8.1", MatchType::tildeVersionRange, v(8, 1)},
        ParseCase{"GreaterOrEqual", ">=7.4.3", MatchType::greaterThanOrEqual, v(7, 4, 3)},
        ParseCase{"Greater", ">8.1", MatchType::greaterThan, v(8, 1)},
        ParseCase{"SmallerOrEqual", "<=8.0", MatchType::smallerThanOrEqual, v(8, 0)},
        ParseCase{"Smaller", "<8.1.3", MatchType::smallerThan, v(8, 1, 3)},
        ParseCase{"OperatorOfAnotherForm", ">=8.1", MatchType::greaterThan, std::nullopt},
        ParseCase{"BlankAfterOperator", ">= 8.1", MatchType::greaterThanOrEqual, std::nullopt},
        // Multi-byte characters are one character for the wildcard, astral ones too.
        ParseCase{"AccentedWildcard", QString::fromUtf8("8\u00e91"), MatchType::versionOnly,
                  v(8, 1)},
        ParseCase{"AstralWildcard",
                  QString::fromUtf8("8\U0001F418"
                                    "1\U0001F4182"),
                  MatchType::versionOnly, v(8, 1, 2)},
        ParseCase{"TwoCharactersBeforePatch", "8.1..2", MatchType::versionOnly, std::nullopt},
        // The wildcard stops at every line terminator, and \z at the very end.
        ParseCase{"LineFeedAtEnd", "8.1\n", MatchType::versionOnly, std::nullopt},
        ParseCase{"LineFeed", "8\n1", MatchType::versionOnly, std::nullopt},
        ParseCase{"CarriageReturn", "8\r1", MatchType::versionOnly, std::nullopt},
        ParseCase{"VerticalTab", "8\v1", MatchType::versionOnly, std::nullopt},
        ParseCase{"FormFeed", "8\f1", MatchType::versionOnly, std::nullopt},
        ParseCase{"NextLine", QString::fromUtf8("8\u00851"), MatchType::versionOnly, std::nullopt},
        ParseCase{"LineSeparator", QString::fromUtf8("8\u20281"), MatchType::versionOnly,
                  std::nullopt},
        ParseCase{"ParagraphSeparator", QString::fromUtf8("8.1\u20292"), MatchType::versionOnly,
                  std::nullopt},
        ParseCase{"TabIsNoLineTerminator", "8\t1", MatchType::versionOnly, v(8, 1)},
        // Numbers that do not fit, or digits of another script.
        ParseCase{"LargestMajor", "9223372036854775807.1", MatchType::versionOnly,
                  v(9223372036854775807, 1)},
        ParseCase{"MajorTooLarge", "9223372036854775808.1", MatchType::versionOnly, std::nullopt},
        ParseCase{"PatchTooLarge", "8.1.9223372036854775808", MatchType::versionOnly, v(8, 1)},
        ParseCase{"ArabicIndicDigits", QString::fromUtf8("\u0668.\u0661"), MatchType::versionOnly,
                  std::nullopt},
        ParseCase{"ArabicIndicPatch", QString::fromUtf8("8.1.\u0662"), MatchType::versionOnly,
                  v(8, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionNumberTest, TextForms) {
  EXPECT_EQ(v(8, 1).shortText(), "8.1");
  EXPECT_EQ(v(8, 1).text(), "8.1");
  // Only the full form fills in a 0 for an absent patch; the short form leaves the patch out even
  // when there is one.
  EXPECT_EQ(v(8, 1).fullText(), "8.1.0");
  EXPECT_EQ(v(8, 1, 12).shortText(), "8.1");
  EXPECT_EQ(v(8, 1, 12).text(), "8.1.12");
  EXPECT_EQ(v(8, 1, 12).fullText(), "8.1.12");
}

TEST(VersionNumberTest, AnAbsentPatchEqualsOnlyAnAbsentPatch) {
  EXPECT_NE(v(8, 1), v(8, 1, 0));
  EXPECT_EQ(v(8, 1, 0), v(8, 1, 0));
  // Three entries with one duplicate leave two, because 8.1 and 8.1.0 are separate members.
  const QSet<VersionNumber> set = {v(8, 1), v(8, 1, 0), v(8, 1)};
  EXPECT_EQ(set.size(), 2);
  // Equal versions have to hash alike, or a QSet could hold the same version twice.
  EXPECT_EQ(qHash(v(8, 1, 3)), qHash(v(8, 1, 3)));
}

TEST(VersionNumberTest, MatchTypesComeOnlyFromTheirExactRawValue) {
  for (const MatchType type : VersionNumber::allMatchTypes) {
    const QString raw = VersionNumber::rawValue(type);
    SCOPED_TRACE(raw.toStdString());
    // The bare pattern has 46 characters, and the operator in front of it adds at most two.
    EXPECT_GE(raw.size(), 46);
    EXPECT_LE(raw.size(), 48);
    EXPECT_EQ(VersionNumber::matchTypeFromRawValue(raw), type);
    // One blank at the end is enough to miss, as the raw value is compared whole.
    EXPECT_EQ(VersionNumber::matchTypeFromRawValue(raw + u' '), std::nullopt);
  }
  // The raw value is the regular expression itself, so editing a pattern also changes what
  // matchTypeFromRawValue() accepts.
  EXPECT_EQ(VersionNumber::rawValue(MatchType::versionOnly),
            R"(^(?<major>\d+).(?<minor>\d+).?(?<patch>\d+)?\z)");
}

TEST(VersionNumberTest, MakeFindsTheFirstVersionAnywhere) {
  const struct {
    QString text;
    VersionNumber expected;
  } cases[] = {
      {"PHP 8.1.12 (cli) (built: Oct 27 2022)", v(8, 1, 12)},
      {"Laravel Valet 4.1.2", v(4, 1, 2)},
      {"10.15.7", v(10, 15, 7)},
      {"php@8.2", v(8, 2)},
      {QString::fromUtf8("Версия 7.4 установлена"), v(7, 4)},
      // A line break ends a version: the first one is 8 and 1 on the next line is not joined.
      {"8\n1 and 7.3", v(7, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(VersionNumber::make(c.text), c.expected);
  }
}

TEST(VersionNumberTest, MakeThrowsWhenNoVersionIsThere) {
  // The last text has the form of a version, but its major does not fit in 64 bits, and that
  // throws just like a text without digits.
  for (const char* text : {"", "no digits here", "8", "8\n1", "99999999999999999999.1"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(VersionNumber::make(QString::fromUtf8(text)), VersionParseError);
  }
}

TEST(VersionExtractorTest, GivesTheTextOfTheFirstMatch) {
  // The search ends at the first match, so the later 4.0 plays no part.
  EXPECT_EQ(VersionExtractor::from("Laravel Valet 3.1.11 and 4.0"), "3.1.11");
  // The separator comes back as it was written and is not turned into a dot.
  EXPECT_EQ(VersionExtractor::from(QString::fromUtf8("v8\u00b71")), QString::fromUtf8("8\u00b71"));
  // U+2028 is a line terminator, so it cannot join the 8 and the 1.
  EXPECT_EQ(VersionExtractor::from("8\u2028"
                                   "1"),
            std::nullopt);
  EXPECT_EQ(VersionExtractor::from("none"), std::nullopt);
  // Pins the length of the search pattern, so an edit that makes it longer or shorter has to be
  // repeated here.
  EXPECT_EQ(VersionExtractor::pattern().size(), 36);
}

}  // namespace
