/*
 * Decodes package JSON from fixtures and inline text, and pins what the decoder tolerates and what
 * it refuses. Unknown members, a null linked keg and a null dependency flag are accepted, while a
 * missing required member or a wrong type fails the whole list with a JsonDecodeError whose path
 * names the spot. decodeList throws that error, whereas fromBrewOutput turns it into a logged
 * warning and an empty optional, so the two entry points are tested apart.
 */
#include "homebrew/homebrew_package.h"
#include "base/log.h"
#include "base/text/json_decoding.h"

#include <QFile>

#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace {

QByteArray fixture(const char* name) {
  return readFixture(QStringLiteral("homebrew/") + QLatin1String(name));
}

TEST(HomebrewPackageTest, DecodesBrewInfoIgnoringFurtherMembers) {
  const auto packages = HomebrewPackage::decodeList(fixture("php_info.json"));
  // Stops the test on an empty list, since first() below requires an element.
  ASSERT_EQ(packages.size(), 1);
  const HomebrewPackage& php = packages.first();
  EXPECT_EQ(php.name, "php");
  EXPECT_EQ(php.full_name, "php");
  EXPECT_EQ(php.aliases, QStringList{"php@8.3"});
  EXPECT_EQ(php.linked_keg, QStringLiteral("8.3.4"));
  ASSERT_EQ(php.installed.size(), 1);
  EXPECT_EQ(php.installed.first().version, "8.3.4");
  EXPECT_TRUE(php.installed.first().built_as_bottle);
  EXPECT_FALSE(php.installed.first().installed_as_dependency);
  EXPECT_TRUE(php.installed.first().installed_on_request);
}

TEST(HomebrewPackageTest, DecodesWhatCurrentHomebrewWritesWithoutTheDependencyFlag) {
  const auto packages = HomebrewPackage::decodeList(fixture("php_info_brew_5_1_9.json"));
  ASSERT_EQ(packages.size(), 1);
  const HomebrewPackage& php = packages.first();
  EXPECT_EQ(php.aliases, QStringList{"php@8.4"});
  EXPECT_EQ(php.linked_keg, QStringLiteral("8.4.12"));
  ASSERT_EQ(php.installed.size(), 1);
  EXPECT_FALSE(php.installed.first().installed_as_dependency);
  EXPECT_TRUE(php.installed.first().installed_on_request);

  // An explicit null for installed_as_dependency reads as false instead of failing the decode.
  const auto withNull = HomebrewPackage::decodeList(
      R"([{"name": "php", "full_name": "php", "aliases": [], "linked_keg": null, "installed": [
           {"version": "8.4.12", "built_as_bottle": false, "installed_as_dependency": null,
            "installed_on_request": false}]}])");
  EXPECT_FALSE(withNull.first().installed.first().installed_as_dependency);
  // Only null or absence is forgiven: the text "no" is a wrong type and throws rather than
  // counting as false.
  EXPECT_THROW(HomebrewPackage::decodeList(
                   R"([{"name": "php", "full_name": "php", "aliases": [], "installed": [
                        {"version": "8.4.12", "built_as_bottle": false,
                         "installed_as_dependency": "no", "installed_on_request": false}]}])"),
               JsonDecodeError);
}

TEST(HomebrewPackageTest, NullOrMissingLinkedKegAndEmptyListsDecode) {
  const auto packages = HomebrewPackage::decodeList(fixture("not_linked.json"));
  ASSERT_EQ(packages.size(), 2);
  for (const HomebrewPackage& package : packages) {
    SCOPED_TRACE(package.name.toStdString());
    EXPECT_FALSE(package.linked_keg.has_value());
    EXPECT_TRUE(package.aliases.isEmpty());
    EXPECT_TRUE(package.installed.isEmpty());
  }
  // An empty array is a valid answer holding no packages, unlike empty output, which
  // fromBrewOutput rejects below.
  EXPECT_TRUE(HomebrewPackage::decodeList("[]").isEmpty());
}

struct BrokenCase {
  const char* fixture;
  const char* path;  // where the error points, empty for the document as a whole
};

// The fixture's name, so that a failure names the case and not its bytes.
void PrintTo(const BrokenCase& c, std::ostream* out) {
  *out << c.fixture;
}

class BrokenHomebrewJsonTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenHomebrewJsonTest, FailsAsAWholeNamingTheMember) {
  try {
    HomebrewPackage::decodeList(fixture(GetParam().fixture));
    // Reached only when decodeList returns, which would mean that a broken document was accepted.
    FAIL() << "decoded";
  } catch (const JsonDecodeError& error) {
    EXPECT_EQ(error.path, QString::fromUtf8(GetParam().path));
    EXPECT_FALSE(error.message.isEmpty());
  }
}

// Indexes in the expected paths count from zero, so [0].installed[1].built_as_bottle is the second
// installed entry of the first package.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenHomebrewJsonTest,
    testing::Values(BrokenCase{"missing_installed.json", "[0].installed"},
                    BrokenCase{"missing_built_as_bottle.json", "[0].installed[1].built_as_bottle"},
                    BrokenCase{"alias_not_a_string.json", "[0].aliases[1]"},
                    BrokenCase{"name_null.json", "[0].name"},
                    BrokenCase{"linked_keg_number.json", "[0].linked_keg"},
                    BrokenCase{"second_element_broken.json", "[1].aliases"},
                    BrokenCase{"not_an_array.json", ""}, BrokenCase{"brew_error.txt", ""}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so the extension is
      // cut: brew_error.txt becomes brew_error.
      std::string name = info.param.fixture;
      return name.substr(0, name.find('.'));
    });

TEST(HomebrewPackageTest, BrewOutputThatDoesNotDecodeIsLoggedAndGivesNoValue) {
  Log::shared().setVerbosity(Log::Verbosity::warning);
  // These are, in order, no output, a package lacking required members, an element that is no
  // object, and plain text.
  for (const char* output : {"", "[{\"name\": \"php\"}]", "[1]", "Error: brew is unhappy"}) {
    SCOPED_TRACE(output);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(HomebrewPackage::fromBrewOutput(QString::fromUtf8(output)).has_value());
    const std::string logged = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the error detail open.
    EXPECT_EQ(logged.rfind("[W] Homebrew's package information could not be decoded: ", 0), 0u)
        << logged;
  }
  // A successful decode has to print nothing at all.
  testing::internal::CaptureStdout();
  const auto decoded = HomebrewPackage::fromBrewOutput(QString::fromUtf8(fixture("php_info.json")));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->size(), 1);
}

}  // namespace
