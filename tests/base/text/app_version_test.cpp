/*
 * Checks how AppVersion::from() finds a version, a build and a suffix inside a longer text, and
 * how displayVersion() shortens the version for show. A table of cases runs through one
 * parameterised test, which compares the parsed parts only when a version was expected and found.
 * A last test sends the project's own numbers from BuildInfo through the same parser, so numbers
 * it cannot read back fail here.
 */
#include "base/text/app_version.h"
#include "base/text/build_info.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One input with what must come out of it. An empty version means that parsing has to yield
// nothing at all; build, suffix and display are then not compared.
struct AppVersionCase {
  // Becomes the last part of the test's name, so it has to be unique and may hold only letters,
  // digits and underscores.
  const char* name;
  QString text;
  std::optional<QString> version;
  std::optional<QString> build;
  // Without its dash: dev for 5.8.0-dev_1105.
  std::optional<QString> suffix;
  QString display;
};

// Found by GoogleTest through the argument's namespace, so it must stay beside the type; a failure
// then prints the name instead of the raw bytes.
void PrintTo(const AppVersionCase& c, std::ostream* out) {
  *out << c.name;
}

class AppVersionParseTest : public testing::TestWithParam<AppVersionCase> {};

TEST_P(AppVersionParseTest, ReadsVersionSuffixAndBuild) {
  const AppVersionCase& c = GetParam();
  const std::optional<AppVersion> parsed = AppVersion::from(c.text);
  // Settles first whether there is a result. A mismatch ends the test here, so below this point
  // both optionals are either filled or empty together.
  ASSERT_EQ(parsed.has_value(), c.version.has_value());
  if (!parsed) {
    return;
  }
  EXPECT_EQ(parsed->version, *c.version);
  // Compares the optionals themselves: no build differs from an empty one.
  EXPECT_EQ(parsed->build, c.build);
  EXPECT_EQ(parsed->suffix, c.suffix);
  // A closing .0 is dropped from the display, so 5.8.0 shows as 5.8 and 10.0 as 10, but 5.0 stays
  // as it is. In 5.10 the zero belongs to the number 10 and is kept.
  EXPECT_EQ(parsed->displayVersion(), c.display);
}

const std::nullopt_t none = std::nullopt;

// The build may follow a comma or an underscore. The suffix counts only in lower case and before
// the build: 5.8.0-dev_1105 has both, 5.8.0_1105-dev only the build, 5.8.0-Dev neither. At least
// two numbers joined by a real dot are needed, wherever they stand in the text: 5x7.2 gives 7.2,
// while a lone 5, or 5 and 7 on two lines, gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Forms, AppVersionParseTest,
    testing::Values(AppVersionCase{.name = "Release",
                                   .text = "5.7.2",
                                   .version = "5.7.2",
                                   .build = none,
                                   .suffix = none,
                                   .display = "5.7.2"},
                    AppVersionCase{.name = "CaskBuild",
                                   .text = "5.7.2,1090",
                                   .version = "5.7.2",
                                   .build = "1090",
                                   .suffix = none,
                                   .display = "5.7.2"},
                    AppVersionCase{.name = "RunningBuild",
                                   .text = "5.7.2_1090",
                                   .version = "5.7.2",
                                   .build = "1090",
                                   .suffix = none,
                                   .display = "5.7.2"},
                    AppVersionCase{.name = "SuffixAndBuild",
                                   .text = "5.8.0-dev_1105",
                                   .version = "5.8.0",
                                   .build = "1105",
                                   .suffix = "dev",
                                   .display = "5.8"},
                    AppVersionCase{.name = "BuildBeforeSuffix",
                                   .text = "5.8.0_1105-dev",
                                   .version = "5.8.0",
                                   .build = "1105",
                                   .suffix = none,
                                   .display = "5.8"},
                    AppVersionCase{.name = "CapitalSuffix",
                                   .text = "5.8.0-Dev",
                                   .version = "5.8.0",
                                   .build = none,
                                   .suffix = none,
                                   .display = "5.8"},
                    AppVersionCase{.name = "TwoNumbers",
                                   .text = "5.7",
                                   .version = "5.7",
                                   .build = none,
                                   .suffix = none,
                                   .display = "5.7"},
                    AppVersionCase{.name = "ShortZeroStays",
                                   .text = "5.0",
                                   .version = "5.0",
                                   .build = none,
                                   .suffix = none,
                                   .display = "5.0"},
                    AppVersionCase{.name = "TenZero",
                                   .text = "10.0",
                                   .version = "10.0",
                                   .build = none,
                                   .suffix = none,
                                   .display = "10"},
                    AppVersionCase{.name = "ZeroPatch",
                                   .text = "5.7.0",
                                   .version = "5.7.0",
                                   .build = none,
                                   .suffix = none,
                                   .display = "5.7"},
                    AppVersionCase{.name = "TenMinor",
                                   .text = "5.10",
                                   .version = "5.10",
                                   .build = none,
                                   .suffix = none,
                                   .display = "5.10"},
                    AppVersionCase{.name = "CaskLine",
                                   .text = "  version \"6.1.0,1450\"\n  sha256 :no_check",
                                   .version = "6.1.0",
                                   .build = "1450",
                                   .suffix = none,
                                   .display = "6.1"},
                    AppVersionCase{.name = "MultiByteAround",
                                   .text = QString::fromUtf8("Версия 5.7.2 — готово"),
                                   .version = "5.7.2",
                                   .build = none,
                                   .suffix = none,
                                   .display = "5.7.2"},
                    AppVersionCase{.name = "DotIsLiteral",
                                   .text = "5x7.2",
                                   .version = "7.2",
                                   .build = none,
                                   .suffix = none,
                                   .display = "7.2"},
                    AppVersionCase{.name = "SingleNumber",
                                   .text = "5",
                                   .version = none,
                                   .build = none,
                                   .suffix = none,
                                   .display = ""},
                    AppVersionCase{.name = "NoDigits",
                                   .text = "Not Found",
                                   .version = none,
                                   .build = none,
                                   .suffix = none,
                                   .display = ""},
                    AppVersionCase{.name = "LineBreakInside",
                                   .text = "5\n7",
                                   .version = none,
                                   .build = none,
                                   .suffix = none,
                                   .display = ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppVersionTest, TheRunningVersionComesFromTheProject) {
  // Puts the two parts together in the form of the RunningBuild case: version, underscore, build.
  const QString running = QString::fromLatin1(BuildInfo::shortVersion) + u'_' +
                          QString::fromLatin1(BuildInfo::bundleVersion);
  const std::optional<AppVersion> parsed = AppVersion::from(running);
  ASSERT_TRUE(parsed.has_value()) << running.toStdString();
  // Fails as well when the short version carries a suffix: from 5.8.0-dev the parser would return
  // 5.8.0 as the version.
  EXPECT_EQ(parsed->version, QString::fromLatin1(BuildInfo::shortVersion));
  EXPECT_EQ(parsed->build, QString::fromLatin1(BuildInfo::bundleVersion));
}

}  // namespace
