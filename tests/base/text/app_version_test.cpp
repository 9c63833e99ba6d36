/*
 * Checks how a version found inside a longer text is split into version, suffix and build, and how
 * it is shortened for display. A table of cases drives one parameterised test. A second test feeds
 * the project's own version numbers through the same parser, so the two must stay in step.
 */
#include "base/text/app_version.h"
#include "base/text/build_info.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct AppVersionCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  QString text;
  // nullopt marks a text that must not parse; the fields after it are then not compared.
  std::optional<QString> version;
  std::optional<QString> build;
  std::optional<QString> suffix;
  QString display;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct.
void PrintTo(const AppVersionCase& c, std::ostream* out) {
  *out << c.name;
}

class AppVersionParseTest : public testing::TestWithParam<AppVersionCase> {};

TEST_P(AppVersionParseTest, ReadsVersionSuffixAndBuild) {
  const AppVersionCase& c = GetParam();
  const std::optional<AppVersion> parsed = AppVersion::from(c.text);
  // Asserts rather than expects, because the lines below dereference both optionals.
  ASSERT_EQ(parsed.has_value(), c.version.has_value());
  if (!parsed) {
    return;
  }
  EXPECT_EQ(parsed->version, *c.version);
  EXPECT_EQ(parsed->build, c.build);
  EXPECT_EQ(parsed->suffix, c.suffix);
  EXPECT_EQ(parsed->displayVersion(), c.display);
}

const std::nullopt_t none = std::nullopt;

// Display drops the zero patch of 5.8.0 and turns 10.0 into 10, but 5.0 and 5.10 stay whole. A
// suffix has to come before the build: 5.8.0_1105-dev gives build 1105 and no suffix. In 5x7.2 the
// x is no dot, so the match starts at 7.2.
INSTANTIATE_TEST_SUITE_P(
    Forms, AppVersionParseTest,
    testing::Values(
        AppVersionCase{"Release", "5.7.2", "5.7.2", none, none, "5.7.2"},
        AppVersionCase{"CaskBuild", "5.7.2,1090", "5.7.2", "1090", none, "5.7.2"},
        AppVersionCase{"RunningBuild", "5.7.2_1090", "5.7.2", "1090", none, "5.7.2"},
        AppVersionCase{"SuffixAndBuild", "5.8.0-dev_1105", "5.8.0", "1105", "dev", "5.8"},
        AppVersionCase{"BuildBeforeSuffix", "5.8.0_1105-dev", "5.8.0", "1105", none, "5.8"},
        AppVersionCase{"CapitalSuffix", "5.8.0-Dev", "5.8.0", none, none, "5.8"},
        AppVersionCase{"TwoNumbers", "5.7", "5.7", none, none, "5.7"},
        AppVersionCase{"ShortZeroStays", "5.0", "5.0", none, none, "5.0"},
        AppVersionCase{"TenZero", "10.0", "10.0", none, none, "10"},
        AppVersionCase{"ZeroPatch", "5.7.0", "5.7.0", none, none, "5.7"},
        AppVersionCase{"TenMinor", "5.10", "5.10", none, none, "5.10"},
        AppVersionCase{"CaskLine", "  version \"6.1.0,1450\"\n  sha256 :no_check", "6.1.0", "1450",
                       none, "6.1"},
        AppVersionCase{"MultiByteAround", QString::fromUtf8("Версия 5.7.2 — готово"), "5.7.2", none,
                       none, "5.7.2"},
        AppVersionCase{"DotIsLiteral", "5x7.2", "7.2", none, none, "7.2"},
        AppVersionCase{"SingleNumber", "5", none, none, none, ""},
        AppVersionCase{"NoDigits", "Not Found", none, none, none, ""},
        AppVersionCase{"LineBreakInside", "5\n7", none, none, none, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppVersionTest, TheRunningVersionComesFromTheProject) {
  // Joined with an underscore, the form of the RunningBuild case above, such as 5.7.2_1090.
  const QString running = QString::fromLatin1(BuildInfo::shortVersion) + u'_' +
                          QString::fromLatin1(BuildInfo::bundleVersion);
  const std::optional<AppVersion> parsed = AppVersion::from(running);
  ASSERT_TRUE(parsed.has_value()) << running.toStdString();
  EXPECT_EQ(parsed->version, QString::fromLatin1(BuildInfo::shortVersion));
  EXPECT_EQ(parsed->build, QString::fromLatin1(BuildInfo::bundleVersion));
}

}  // namespace
