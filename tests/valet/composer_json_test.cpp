/*
 * Tests the decoding of composer.json and the telling of a project's type from its packages or its
 * files. The first group decodes fixtures and inline JSON and checks the PHP version with its
 * source, the notable packages, absent members and errors. The second looks up single packages,
 * then the packages of decoded skeletons, and last the marker files on a fake file system. The
 * tables of cases use SCOPED_TRACE, so a failure names its case.
 */
#include "valet/composer_json.h"

#include "base/doubles/testable_file_system.h"
#include "base/files/active_file_system.h"
#include "base/text/json_decoding.h"
#include "valet/project_types.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

// The name may itself hold a folder, as in "skeletons/lumen.json" further down.
QByteArray fixture(const char* name) {
  return readFixture(QStringLiteral("composer/") + QLatin1String(name));
}

TEST(ComposerJsonTest, ReadsTheRequirementAndTheNotablePackages) {
  const ComposerJson composer = ComposerJson::decode(fixture("laravel.json"));

  EXPECT_EQ(composer.getPhpVersion(),
            std::make_pair(QStringLiteral("^8.1"), PhpVersionSource::require));
  // The whole map is compared, so one more notable package would fail the test. That is how
  // phpunit/phpunit, found in devDependencies below, is shown not to count as notable.
  const ComposerJson::Packages expected = {
      {QStringLiteral("php"), QStringLiteral("^8.1")},
      {QStringLiteral("laravel/framework"), QStringLiteral("^10.0")}};
  EXPECT_EQ(composer.getNotableDependencies(), expected);
  // An assertion rather than an expectation, because the next check dereferences the optional,
  // which must not happen when it is empty.
  ASSERT_TRUE(composer.devDependencies);
  EXPECT_EQ(composer.devDependencies->value(QStringLiteral("phpunit/phpunit")),
            QStringLiteral("^10.0"));
  // "config" without "platform" is fine, and its other members are ignored.
  ASSERT_TRUE(composer.configuration);
  EXPECT_FALSE(composer.configuration->platform);
}

TEST(ComposerJsonTest, ThePlatformVersionWinsOverTheRequirement) {
  const ComposerJson composer = ComposerJson::decode(fixture("platform_and_require.json"));
  EXPECT_EQ(composer.getPhpVersion(),
            std::make_pair(QStringLiteral("8.0.2"), PhpVersionSource::platform));
  // The names are compared as a list, so the test also relies on keys() giving php before
  // statamic/cms.
  EXPECT_EQ(composer.getNotableDependencies().keys(),
            QStringList({QStringLiteral("php"), QStringLiteral("statamic/cms")}));
}

TEST(ComposerJsonTest, PackagesOnlyInRequireDevAreNotNotable) {
  const ComposerJson composer = ComposerJson::decode(fixture("laravel_in_require_dev.json"));
  EXPECT_TRUE(composer.getNotableDependencies().isEmpty());
  EXPECT_EQ(composer.getPhpVersion(),
            std::make_pair(QStringLiteral("???"), PhpVersionSource::unknown));
}

TEST(ComposerJsonTest, AnEmptyListIsAnEmptyMap) {
  // PHP's encoder writes an empty map as [], so such a file must keep its platform version.
  const ComposerJson composer = ComposerJson::decode(fixture("require_empty_list.json"));
  // The optional holds a map without entries. In the next test a missing or null member leaves the
  // optional itself without a value.
  ASSERT_TRUE(composer.dependencies);
  EXPECT_TRUE(composer.dependencies->isEmpty());
  ASSERT_TRUE(composer.devDependencies);
  EXPECT_TRUE(composer.devDependencies->isEmpty());
  EXPECT_EQ(composer.getPhpVersion(),
            std::make_pair(QStringLiteral("8.2"), PhpVersionSource::platform));
}

TEST(ComposerJsonTest, MissingAndNullMembersAreAbsent) {
  // Three ways to have no value: the members are not there, they are null, or the null sits
  // deeper, at config.platform.php.
  for (const char* json : {"{}", R"({"require": null, "config": null})",
                           R"({"config": {"platform": {"php": null}}})"}) {
    SCOPED_TRACE(json);
    const ComposerJson composer = ComposerJson::decode(json);
    EXPECT_FALSE(composer.dependencies);
    EXPECT_TRUE(composer.getNotableDependencies().isEmpty());
    EXPECT_EQ(composer.getPhpVersion().second, PhpVersionSource::unknown);
  }
}

TEST(ComposerJsonTest, AWrongTypeAnywhereFailsTheWholeFile) {
  struct Case {
    QByteArray json;
    const char* path;  // the member the error names
  };
  // The path joins nested members with dots and keeps the slash of a package name, as in
  // require-dev.x/y. In the last case php is the number 8.1 instead of a string, so the error
  // names config.platform.php. The case with [] for config shows that an empty list passes for a
  // map of packages but not for this member.
  const Case cases[] = {
      {fixture("require_number.json"), "require.laravel/framework"},
      {R"({"require": ["laravel/framework"]})", "require"},
      {R"({"require": "php"})", "require"},
      {R"({"require-dev": {"x/y": false}})", "require-dev.x/y"},
      {R"({"config": []})", "config"},
      {R"({"config": {"platform": "8.1"}})", "config.platform"},
      {R"({"config": {"platform": {"php": 8.1}}})", "config.platform.php"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json.toStdString());
    try {
      // When this returns, nothing was thrown, and the next line fails the case; without it a
      // decoder that accepted the wrong type would go unnoticed.
      ComposerJson::decode(c.json);
      ADD_FAILURE() << "decoded";
    } catch (const JsonDecodeError& error) {
      EXPECT_EQ(error.path, QLatin1String(c.path));
    }
  }
}

TEST(ComposerJsonTest, TextThatIsNoObjectIsLoggedAndGivesNothing) {
  // In order: a list at the top level, no text, an object cut off in the middle, a lone string,
  // and bytes that are not valid UTF-8. The 4 counts the two raw bytes and the two braces.
  const QByteArray texts[] = {fixture("top_level_list.json"), "", "{\"require\": {", "\"php\"",
                              QByteArray("\xff\xfe{}", 4)};
  for (const QByteArray& text : texts) {
    SCOPED_TRACE(text.toStdString());
    // The log goes to standard output. The capture ends before the expectations run, so their own
    // failure messages are not swallowed by it.
    testing::internal::CaptureStdout();
    const auto composer = ComposerJson::decodeOrLog(text, QStringLiteral("/site/composer.json"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(composer);
    // Two entries are expected, an error and a warning that begins with the path of the file; what
    // follows the path is left open.
    EXPECT_NE(log.find("[E] Something went wrong reading the Composer JSON file.\n"),
              std::string::npos);
    EXPECT_NE(log.find("[W] /site/composer.json: "), std::string::npos);
  }
}

TEST(ProjectTypesTest, APackageNamesItsType) {
  EXPECT_EQ(projectTypeOfPackage(QStringLiteral("zendframework/zend-mvc")), QStringLiteral("Zend"));
  EXPECT_EQ(projectTypeOfPackage(QStringLiteral("typo3/cms-core")), QStringLiteral("Typo3"));
  // A package without a known type gives no value at all, which the next test relies on when it
  // filters its list.
  EXPECT_EQ(projectTypeOfPackage(QStringLiteral("laravel/laravel")), std::nullopt);
}

TEST(ProjectTypesTest, TheSkeletonsOfCurrentProjectsTellTheirType) {
  const struct {
    const char* fixture;
    const char* type;
  } cases[] = {
      {"symfony_skeleton.json", "Symfony"},
      {"bedrock.json", "Bedrock"},
      {"craft.json", "Craft"},
      {"lumen.json", "Lumen"},
      {"cakephp_app.json", "CakePHP"},
      {"drupal_recommended_project.json", "Drupal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const ComposerJson composer =
        ComposerJson::decode(fixture((std::string("skeletons/") + c.fixture).c_str()));
    QStringList types;
    for (const QString& package : composer.getNotableDependencies().keys()) {
      // A package without a type adds an empty string, removed below together with duplicates.
      // Several packages may therefore point to the same type, but a second type among them would
      // fail the case.
      types << projectTypeOfPackage(package).value_or(QString());
    }
    types.removeAll(QString());
    types.removeDuplicates();
    EXPECT_EQ(types, QStringList{QString::fromUtf8(c.type)});
  }
  // Every entry the table had stays.
  for (const char* package : {"laravel/lumen", "roots/bedrock", "cakephp/app", "craftcms/craft",
                              "drupal/core", "symfony/symfony"}) {
    EXPECT_TRUE(projectTypeOfPackage(QString::fromLatin1(package))) << package;
  }
}

TEST(ProjectTypesTest, MarkerFilesTellTheType) {
  struct Case {
    const char* name;
    FakeFiles files;
    std::optional<QString> expected;
  };
  const QString site = QStringLiteral("/Users/user/Code/site");
  // Markers count in the site folder itself and under web/ and public/. Two cases pin rules that
  // are easy to break: with both wp-config.php and misc/drupal.js present the answer is Drupal,
  // and a marker in "site-old" does not count for "site", although the one path begins with the
  // other.
  const Case cases[] = {
      {"wordpress sample only",
       {{site + "/wp-config-sample.php", FakeFile::text("<?php")}},
       QStringLiteral("WordPress")},
      {"typo3 public folder", {{site + "/public/typo3", FakeFile::directory()}}, "Typo3"},
      {"typo3 web folder", {{site + "/web/typo3", FakeFile::directory()}}, "Typo3"},
      {"wordpress under web", {{site + "/web/wp-config.php", FakeFile::text("")}}, "WordPress"},
      {"wordpress under public",
       {{site + "/public/wp-config-sample.php", FakeFile::text("")}},
       "WordPress"},
      {"drupal under public",
       {{site + "/public/core/lib/Drupal.php", FakeFile::text("")}},
       "Drupal"},
      {"drupal under web", {{site + "/web/core/lib/Drupal.php", FakeFile::text("")}}, "Drupal"},
      {"drupal before wordpress",
       {{site + "/wp-config.php", FakeFile::text("")},
        {site + "/misc/drupal.js", FakeFile::text("")}},
       "Drupal"},
      {"none", {{site + "/index.php", FakeFile::text("")}}, std::nullopt},
      {"marker of another folder",
       {{site + "-old/wp-config.php", FakeFile::text("")}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The guard lives for one turn of the loop, so each case runs on a file system built from its
    // own files.
    ActiveFileSystem::Override guard(std::make_shared<TestableFileSystem>(c.files));
    EXPECT_EQ(detectProjectTypeFromFiles(site), c.expected);
  }
}

}  // namespace
