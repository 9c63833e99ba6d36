/*
 * Checks that text counts as a PHP version only when it is digits, one dot and digits, and that
 * formula names follow from such a version. An alias taken from a Homebrew package is held to the
 * same form once its `php@` is removed.
 */
#include "php/php_alias_version.h"
#include "base/log.h"

#include <gtest/gtest.h>

namespace {

TEST(PhpAliasVersionTest, AcceptsOnlyPlainMajorMinorVersions) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // The escaped pair are Arabic-Indic digits, which a Unicode-aware digit test would let through.
  // The trailing line feed catches a pattern whose `$` also matches just before one.
  const Case cases[] = {
      {"8.3", true},      {"8.10", true},
      {"10.0", true},     {"8.3; rm -rf /", false},
      {"../8", false},    {"8", false},
      {"", false},        {"8.3.1", false},
      {"8.", false},      {".3", false},
      {"8..3", false},    {" 8.3", false},
      {"8.3\n", false},   {"8.3 ", false},
      {"8.x", false},     {"8.3'", false},
      {"$(id).3", false}, {"\u0668.\u0663", false},
      {"php@8.3", false}, {"8/3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isPlainMajorMinorVersion(QString::fromUtf8(c.text)), c.accepted);
  }
}

HomebrewPackage packageWithAliases(QStringList aliases) {
  HomebrewPackage package;
  package.name = QStringLiteral("php");
  package.full_name = QStringLiteral("php");
  package.aliases = std::move(aliases);
  return package;
}

TEST(PhpAliasVersionTest, TakesTheFirstAliasWithoutItsFormulaPrefix) {
  EXPECT_EQ(aliasVersionOf(packageWithAliases({"php@8.3", "php@8.2"})), QStringLiteral("8.3"));
  EXPECT_EQ(aliasVersionOf(packageWithAliases({"8.4"})), QStringLiteral("8.4"));
  EXPECT_EQ(aliasVersionOf(packageWithAliases({})), std::nullopt);
}

TEST(PhpAliasVersionTest, RefusesAnAliasThatIsNotAVersionWithAWarning) {
  Log::shared().setVerbosity(Log::Verbosity::warning);
  for (const char* alias : {"php@8.3; touch /tmp/owned", "php@../../etc", "php@8", "php"}) {
    SCOPED_TRACE(alias);
    testing::internal::CaptureStdout();
    // The valid second alias must not serve as a fallback: a refused first alias means no version.
    EXPECT_EQ(aliasVersionOf(packageWithAliases({QString::fromUtf8(alias), "php@8.2"})),
              std::nullopt);
    const std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("[W] The alias '" + std::string(alias) + "' of the `php` formula"),
              std::string::npos)
        << logged;
  }
}

TEST(PhpAliasVersionTest, FormulaNameIsPlainPhpOnlyForTheAliasVersion) {
  EXPECT_EQ(phpFormulaName("8.3", QStringLiteral("8.3")), "php");
  EXPECT_EQ(phpFormulaName("8.1", QStringLiteral("8.3")), "php@8.1");
  EXPECT_EQ(phpFormulaName("8.3", std::nullopt), "php@8.3");
  // 8.1 is the beginning of 8.10, so only a comparison of the whole strings gets this right.
  EXPECT_EQ(phpFormulaName("8.1", QStringLiteral("8.10")), "php@8.1");
}

}  // namespace
