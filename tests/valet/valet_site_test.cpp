/*
 * Checks what a site finds out about itself: whether it is secured, which PHP version serves it,
 * which one it asks for, whether the two fit, its project type and its address. Most tests lay
 * files below a test home and build a site with true as the last argument, so the constructor does
 * the reading and the test compares the fields and list answers. The tests about compatibility,
 * paths and addresses pass false and set by hand what they need. Log output is captured from
 * before the site is built, because the constructor already writes its complaints. Proxies and
 * fake sites are held to the same answers at the end.
 */
#include "valet/valet_site.h"

#include "base/doubles/testable_file_system.h"
#include "php/php_installation.h"
#include "site_test_home.h"
#include "support/qt_printers.h"
#include "valet/demo/fake_valet_site.h"
#include "valet/valet_proxy.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// GoogleTest builds a new fixture, and so a new home, for each test, but not for each round of a
// loop inside a test. A loop over cases therefore has to remove the files of the round before it.
class ValetSiteTest : public ::testing::Test {
protected:
  // A parked site "shop" whose folder holds the given files (relative path -> text).
  ValetSite parkedSite(const QList<std::pair<QString, QString>>& files = {}) {
    // The folder is made even when no files are given, so a site without files still has a folder
    // on disk. Files that are already there stay, and only those with the same name are written
    // again.
    home.makeFolder(QStringLiteral("Sites/shop"));
    for (const auto& [relative, text] : files) {
      home.write(QStringLiteral("Sites/shop/") + relative, text);
    }
    // The missing alias path is what makes the site parked. The test for linked sites passes a
    // path there and gets the kind "linked" instead.
    return ValetSite(QStringLiteral("shop"), QStringLiteral("test"),
                     home.path(QStringLiteral("Sites/shop")), std::nullopt, true);
  }

  SiteTestHome home;
};

// Only a key file named after the site and its domain secures a site. For "shop" and "test" that
// is shop.test.key; a certificate without the key, or a key for another domain, leaves the address
// at http.
TEST_F(ValetSiteTest, IsSecuredByItsCertificateKey) {
  struct Case {
    const char* keyFile;
    bool secured;
  };
  const Case cases[] = {
      {"Certificates/shop.test.key", true},
      {"Certificates/shop.test.crt", false},
      {"Certificates/shop.localhost.key", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyFile ? c.keyFile : "no file");
    // The whole folder goes in each round. Otherwise the key from the first case would still be
    // there and the three cases that expect an unsecured site would fail.
    QDir(home.valetPath(QStringLiteral("Certificates"))).removeRecursively();
    if (c.keyFile) {
      // The key is empty on purpose: its presence decides, not its content.
      writeTestFile(home.valetPath(QString::fromUtf8(c.keyFile)), QString());
    }
    const ValetSite site = parkedSite();
    EXPECT_EQ(site.secured, c.secured);
    EXPECT_EQ(site.getListableSecured(), c.secured);
    // The address is optional, so it must be known to exist before the next check dereferences it.
    ASSERT_TRUE(site.makeUrl());
    EXPECT_EQ(site.makeUrl()->toString(),
              c.secured ? QStringLiteral("https://shop.test") : QStringLiteral("http://shop.test"));
  }
}

TEST_F(ValetSiteTest, IsIsolatedOnTheInstalledVersionItsNginxFileNames) {
  struct Case {
    const char* nginx;  // null: no file
    std::optional<QString> isolated;
    const char* logged;  // empty: nothing at all
  };
  // The version counts with or without the leading comment sign and the "php@" prefix. In the
  // fourth case a carriage return stands between 8 and 1; joining the digits would give 8.1, so
  // the case expects no isolation and no message. Version 5.6 is read properly but is not
  // installed, which is the one case that logs something.
  const Case cases[] = {
      {nullptr, std::nullopt, ""},
      {"server { fastcgi_pass unix:/valet.sock; }", std::nullopt, ""},
      {"# ISOLATED_PHP_VERSION=php@8.0\nserver {}", QStringLiteral("8.0"), ""},
      {"ISOLATED_PHP_VERSION=8\r1\nserver {}", std::nullopt, ""},
      {"# ISOLATED_PHP_VERSION=php@5.6\n", std::nullopt,
       "The PHP version 5.6 is isolated for the site shop but that PHP version is unavailable."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nginx ? c.nginx : "no file");
    // Removing the file first matters for the case without a file, which would otherwise see what
    // an earlier round left behind.
    QFile::remove(home.valetPath(QStringLiteral("Nginx/shop.test")));
    if (c.nginx) {
      writeTestFile(home.valetPath(QStringLiteral("Nginx/shop.test")), QString::fromUtf8(c.nginx));
    }
    // The capture has to start before the site is built, since the constructor is what reads the
    // nginx file and logs.
    CapturedLog log;
    const ValetSite site = parkedSite();
    const std::string logged = log.text();
    // An empty expectation demands a silent log. Searching for an empty text would succeed on any
    // log and prove nothing.
    if (*c.logged == '\0') {
      EXPECT_EQ(logged, "");
    } else {
      EXPECT_THAT(logged, HasSubstr(c.logged));
    }
    // With isolation the serving version is the isolated one, such as 8.0. Without it the site
    // falls back to the linked PHP, which the test home gives as 8.1.
    if (c.isolated) {
      ASSERT_TRUE(site.isolatedPhpVersion);
      EXPECT_EQ(site.isolatedPhpVersion->versionNumber.shortText(), *c.isolated);
      EXPECT_EQ(site.servingPhpVersion(), *c.isolated);
    } else {
      EXPECT_FALSE(site.isolatedPhpVersion);
      EXPECT_EQ(site.servingPhpVersion(), QStringLiteral("8.1"));
    }
  }
}

// A version that is named but not installed must not wipe out what the site already knew. The
// nginx file is written only after the site is built, so the 5.6 is first met by the explicit call
// to determineIsolated.
TEST_F(ValetSiteTest, UninstalledIsolationKeepsTheVersionKnownBefore) {
  ValetSite site = parkedSite();
  // 7.4 is set by hand and differs from both the linked 8.1 and the 5.6 in the file, so finding it
  // afterwards shows that the field was left alone.
  site.isolatedPhpVersion = std::make_shared<const PhpInstallation>(VersionNumber{7, 4, {}});
  writeTestFile(home.valetPath(QStringLiteral("Nginx/shop.test")),
                QStringLiteral("ISOLATED_PHP_VERSION=php@5.6"));
  site.determineIsolated();
  ASSERT_TRUE(site.isolatedPhpVersion);
  EXPECT_EQ(site.isolatedPhpVersion->versionNumber.shortText(), QStringLiteral("7.4"));
}

// The sources are tried from strongest to weakest: .valetrc, .valetphprc, the platform entry of
// composer.json, then its require entry. Text and source are checked together, because the right
// version from the wrong file would still be an error.
TEST_F(ValetSiteTest, TakesThePhpRequirementFromTheStrongestSource) {
  // This is the weak fallback for many cases. If "^7.4" comes out, the stronger files gave no
  // version; if another version comes out, one of them won.
  const QString requires74 = QStringLiteral(R"({"require": {"php": "^7.4"}})");
  struct Case {
    const char* name;
    QList<std::pair<QString, QString>> files;
    const char* requirement;
    PhpVersionSource source;
  };
  const Case cases[] = {
      {"platform beats require",
       {{QStringLiteral("composer.json"),
         QStringLiteral(
             R"({"require": {"php": "^8.0"}, "config": {"platform": {"php": "8.1.0"}}})")}},
       "8.1.0",
       PhpVersionSource::platform},
      {"require alone",
       {{QStringLiteral("composer.json"), QStringLiteral(R"({"require": {"php": "^8.0"}})")}},
       "^8.0",
       PhpVersionSource::require},
      {"neither",
       {{QStringLiteral("composer.json"), QStringLiteral("{}")}},
       "???",
       PhpVersionSource::unknown},
      {"no files", {}, "???", PhpVersionSource::unknown},
      {"undecodable composer.json",
       {{QStringLiteral("composer.json"), QStringLiteral(R"({"require": {"php": 8}})")}},
       "???",
       PhpVersionSource::unknown},
      {".valetrc beats composer.json",
       {{QStringLiteral("composer.json"), requires74},
        {QStringLiteral(".valetrc"), QStringLiteral("# comment\nPHP=8.2\n")}},
       "8.2",
       PhpVersionSource::valetrc},
      {".valetrc with a formula name",
       {{QStringLiteral(".valetrc"), QStringLiteral("PHP=php@8.0")}},
       "8.0",
       PhpVersionSource::valetrc},
      {".valetrc with the key in lower case",
       {{QStringLiteral("composer.json"), requires74},
        {QStringLiteral(".valetrc"), QStringLiteral("php=php@8.2\n")},
        {QStringLiteral(".valetphprc"), QStringLiteral("8.1")}},
       "8.2",
       PhpVersionSource::valetrc},
      {".valetrc with both cases takes the upper-case key",
       {{QStringLiteral(".valetrc"), QStringLiteral("php=8.0\nPHP=8.3\n")}},
       "8.3",
       PhpVersionSource::valetrc},
      {".valetrc whose digits a carriage return parts gives no version",
       {{QStringLiteral("composer.json"), requires74},
        {QStringLiteral(".valetrc"), QStringLiteral("PHP=8\r1")}},
       "^7.4",
       PhpVersionSource::require},
      {".valetphprc whose digits a line separator parts gives no version",
       {{QStringLiteral("composer.json"), requires74},
        {QStringLiteral(".valetphprc"), QStringLiteral("8\u20281")}},
       "^7.4",
       PhpVersionSource::require},
      {".valetrc without PHP ends the search",
       {{QStringLiteral("composer.json"), requires74},
        {QStringLiteral(".valetrc"), QStringLiteral("OTHER=1\n")},
        {QStringLiteral(".valetphprc"), QStringLiteral("8.1")}},
       "^7.4",
       PhpVersionSource::require},
      {".valetphprc beats composer.json",
       {{QStringLiteral("composer.json"), requires74},
        {QStringLiteral(".valetphprc"), QStringLiteral("\r\n\r\n8.1\r\n")}},
       "8.1",
       PhpVersionSource::valetphprc},
      {".valetphprc with a full version",
       {{QStringLiteral(".valetphprc"), QStringLiteral("php@8.1.27")}},
       "8.1.27",
       PhpVersionSource::valetphprc},
      {".valetphprc without a version",
       {{QStringLiteral("composer.json"), requires74},
        {QStringLiteral(".valetphprc"), QStringLiteral("php")}},
       "^7.4",
       PhpVersionSource::require},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A .valetrc left from an earlier case would outrank the files of the next one, so the site
    // folder is emptied in each round.
    QDir(home.path(QStringLiteral("Sites/shop"))).removeRecursively();
    const ValetSite site = parkedSite(c.files);
    EXPECT_EQ(site.preferredPhpVersion, QString::fromUtf8(c.requirement));
    EXPECT_EQ(site.preferredPhpVersionSource, c.source);
  }
}

TEST_F(ValetSiteTest, ReportsFilesThatCannotBeRead) {
  // The files are read from the disk, so files that only the file layer knows of cannot be read.
  const QString folder = home.path(QStringLiteral("NotOnDisk"));
  auto files = std::make_shared<TestableFileSystem>(FakeFiles{}, home.path());
  for (const char* name : {"/composer.json", "/.valetphprc", "/.valetrc"}) {
    files->setFile(folder + QLatin1String(name), FakeFile::text(QStringLiteral("PHP=8.1")));
  }
  files->setFile(home.valetPath(QStringLiteral("Nginx/shop.test")), FakeFile::text(QString()));
  // The override has to be in place before the site is built and has to last until the second
  // search further down, which asks the same file layer.
  const ActiveFileSystem::Override guard(files);

  CapturedLog log;
  ValetSite site(QStringLiteral("shop"), QStringLiteral("test"), folder, std::nullopt, true);
  std::string text = log.text();
  EXPECT_THAT(text, HasSubstr("Could not read the nginx configuration file at: "
                              "`~/.config/valet/Nginx/shop.test`"));
  EXPECT_THAT(text, HasSubstr("Something went wrong reading the Composer JSON file."));
  // An unreadable .valetrc ends the search quietly, before the .valetphprc.
  EXPECT_THAT(text, Not(HasSubstr("parsing")));
  // No source could be read, so the requirement stays at its unknown value and nothing is
  // isolated.
  EXPECT_EQ(site.preferredPhpVersion, QStringLiteral("???"));
  EXPECT_FALSE(site.isolatedPhpVersion);

  // With the .valetrc gone the search moves on to the .valetphprc. That file too exists only in
  // the file layer, so reading it fails, and this time the failure is logged.
  files->remove(folder + QStringLiteral("/.valetrc"));
  CapturedLog second;
  site.determineValetPhpFileInfo();
  EXPECT_THAT(second.text(), HasSubstr("Something went wrong parsing the '.valetphprc' file"));
}

// Devices and pipes can stand where a text file is expected. Reading them like a file could go on
// for ever, so the constructor has to refuse them and return; a regression may show up as a
// hanging test, not as a failed check.
TEST_F(ValetSiteTest, FilesThatAreNoRegularFilesAreUnreadableAndNeverBlock) {
  home.makeFolder(QStringLiteral("Sites/shop"));
  home.link(QStringLiteral("Sites/shop/composer.json"), QStringLiteral("/dev/zero"));
  // A plain open of a FIFO for reading waits for a writer. None ever comes here, so the kind of
  // file has to be noticed without such a wait.
  ASSERT_EQ(::mkfifo(QFile::encodeName(home.path(QStringLiteral("Sites/shop/.valetrc"))), 0600), 0);
  home.write(QStringLiteral("Sites/shop/.valetphprc"), QStringLiteral("8.0"));
  // The link itself looks like an ordinary nginx file. What counts is its target, a device that
  // delivers bytes without end.
  home.link(QStringLiteral(".config/valet/Nginx/shop.test"), QStringLiteral("/dev/urandom"));

  CapturedLog log;
  const ValetSite site(QStringLiteral("shop"), QStringLiteral("test"),
                       home.path(QStringLiteral("Sites/shop")), std::nullopt, true);
  const std::string text = log.text();
  EXPECT_THAT(text, HasSubstr("Could not read the nginx configuration file at: "
                              "`~/.config/valet/Nginx/shop.test`"));
  EXPECT_THAT(text, HasSubstr("Something went wrong reading the Composer JSON file."));
  EXPECT_THAT(text, HasSubstr("not a regular file"));
  // The unreadable .valetrc still ends the search.
  EXPECT_EQ(site.preferredPhpVersion, QStringLiteral("???"));
  EXPECT_FALSE(site.isolatedPhpVersion);
}

// The requirement is split at | or ||, spaces around the parts are ignored, and one matching part
// is enough. The version it is held against is the isolated one if there is one, otherwise the
// linked one.
TEST_F(ValetSiteTest, IsCompatibleWhenOneAlternativeAdmitsTheServingVersion) {
  struct Case {
    const char* requirement;
    const char* isolated;  // null: served by the linked 8.1.13
    bool compatible;
  };
  // For " ^7.4 | ~8.1.0 " the linked 8.1.13 fails the first part but lies between 8.1.0 and 8.2.0,
  // so the second part admits it. "^7.4" refuses an isolated 8.1, while "^8.0" admits an isolated
  // 8.0 that has no patch number.
  const Case cases[] = {
      {"^7.4|^8.0", nullptr, true},
      {"^7.4||^8.0", nullptr, true},
      {" ^7.4 | ~8.1.0 ", nullptr, true},
      {"^7.4", nullptr, false},
      {"8.1.13", nullptr, true},
      {"^7.4", "8.1", false},
      {"^8.0", "8.0", true},
      {">=8.2", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requirement);
    // The folder does not exist and the last argument is false, so the requirement and the
    // isolation are exactly what the case sets below.
    ValetSite site(QStringLiteral("shop"), QStringLiteral("test"), QStringLiteral("/none"),
                   std::nullopt, false);
    site.preferredPhpVersion = QString::fromUtf8(c.requirement);
    if (c.isolated) {
      site.isolatedPhpVersion = std::make_shared<const PhpInstallation>(
          VersionNumber::make(QString::fromUtf8(c.isolated)));
    }
    // The result is a stored field, not computed on demand. After a change to the requirement or
    // the isolation it is out of date until this call.
    site.evaluateCompatibility();
    EXPECT_EQ(site.isCompatibleWithPreferredPhpVersion, c.compatible);
  }
}

// Two unknowns are covered: first a site whose requirement was never determined, then a known
// requirement with no PHP to hold it against. Neither may count as a match.
TEST_F(ValetSiteTest, UnknownRequirementOrUnknownPhpIsNotCompatible) {
  ValetSite site(QStringLiteral("shop"), QStringLiteral("test"), QStringLiteral("/none"),
                 std::nullopt, false);
  site.evaluateCompatibility();
  EXPECT_FALSE(site.isCompatibleWithPreferredPhpVersion);

  home.setPhp({}, std::nullopt);
  site.preferredPhpVersion = QStringLiteral("^8.0");
  // The field is set to true beforehand so that the false below can only come from the evaluation
  // and not from an earlier value.
  site.isCompatibleWithPreferredPhpVersion = true;
  site.evaluateCompatibility();
  EXPECT_FALSE(site.isCompatibleWithPreferredPhpVersion);
  EXPECT_EQ(site.servingPhpVersion(), QStringLiteral("???"));
}

// Packages under require decide first. Marker files such as wp-config.php are looked at when no
// known package is found there, and "ZZZ" is the answer when neither helps.
TEST_F(ValetSiteTest, TellsTheProjectTypeFromComposerThenFromMarkerFiles) {
  struct Case {
    const char* name;
    QList<std::pair<QString, QString>> files;
    const char* type;
    QStringList notable;
  };
  // The second case lists statamic/cms before laravel/framework and still expects Statamic, so the
  // order inside composer.json does not decide. The notable packages come back sorted by name,
  // which puts laravel/framework before php, and an unknown package such as x/y is left out.
  const Case cases[] = {
      {"laravel",
       {{QStringLiteral("composer.json"),
         QStringLiteral(
             R"({"require": {"php": "^8.1", "laravel/framework": "^10", "x/y": "1"}})")}},
       "Laravel",
       {QStringLiteral("laravel/framework"), QStringLiteral("php")}},
      {"the later package of the table wins",
       {{QStringLiteral("composer.json"),
         QStringLiteral(R"({"require": {"statamic/cms": "^4", "laravel/framework": "^10"}})")}},
       "Statamic",
       {QStringLiteral("laravel/framework"), QStringLiteral("statamic/cms")}},
      {"require-dev does not count",
       {{QStringLiteral("composer.json"),
         QStringLiteral(R"({"require-dev": {"laravel/framework": "^10"}})")},
        {QStringLiteral("wp-config.php"), QString()}},
       "WordPress",
       {}},
      {"marker without composer.json",
       {{QStringLiteral("wp-config.php"), QString()}},
       "WordPress",
       {}},
      {"none", {}, "ZZZ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this a composer.json from an earlier case would give the later marker cases a type
    // of their own.
    QDir(home.path(QStringLiteral("Sites/shop"))).removeRecursively();
    const ValetSite site = parkedSite(c.files);
    EXPECT_EQ(site.getListableType(), QString::fromUtf8(c.type));
    EXPECT_TRUE(site.driverDeterminedByComposer);
    EXPECT_EQ(site.notableComposerDependencies.keys(), c.notable);
  }
}

// The link and the folder have different names here, mysite and project, so each answer shows
// which of the two it is built from.
TEST_F(ValetSiteTest, LinkedSiteAnswersTheListWithItsLinkAndDestination) {
  home.makeFolder(QStringLiteral("Code/project"));
  // The key carries the name of the link. A lookup by the folder name project would not find it
  // and the site would count as unsecured.
  writeTestFile(home.valetPath(QStringLiteral("Certificates/mysite.test.key")), QString());
  const ValetSite site(QStringLiteral("mysite"), QStringLiteral("test"),
                       home.path(QStringLiteral("Code/project")),
                       home.valetPath(QStringLiteral("Sites/mysite")), true);
  EXPECT_EQ(site.getListableName(), QStringLiteral("mysite"));
  EXPECT_EQ(site.getListableAbsolutePath(), home.path(QStringLiteral("Code/project")));
  EXPECT_EQ(site.absolutePathRelative(), QStringLiteral("~/Code/project"));
  EXPECT_EQ(site.getListableKind(), QStringLiteral("linked"));
  EXPECT_TRUE(site.getListableSecured());
  EXPECT_EQ(site.getListablePhpVersionTarget(), QStringLiteral("8.1"));
  // The same question to a site without an alias path, as the counterpart to "linked" above.
  EXPECT_EQ(parkedSite().getListableKind(), QStringLiteral("parked"));
}

// The home folder is replaced only where it stands at the start of the path and ends at a folder
// boundary.
TEST_F(ValetSiteTest, WritesOnlyAWholeLeadingHomeFolderAsTilde) {
  const auto relative = [](const QString& path) {
    return ValetSite(QStringLiteral("s"), QStringLiteral("test"), path, std::nullopt, false)
        .absolutePathRelative();
  };
  EXPECT_EQ(relative(home.path()), QStringLiteral("~"));
  EXPECT_EQ(relative(home.path(QStringLiteral("a"))), QStringLiteral("~/a"));
  // No slash is added here, so the path belongs to a neighbour whose name merely begins like the
  // home folder. With a home of /h/u it would be /h/ub/site, which must not become ~b/site.
  EXPECT_EQ(relative(home.path() + QStringLiteral("b/site")),
            home.path() + QStringLiteral("b/site"));
  // The home folder appears whole but not at the start, so the path stays as it is.
  EXPECT_EQ(relative(QStringLiteral("/srv") + home.path()), QStringLiteral("/srv") + home.path());
}

// The site is built with "test" while the configuration says "localhost", and the address follows
// the configuration.
TEST_F(ValetSiteTest, UrlUsesTheConfiguredTldAndRefusesInvalidNames) {
  home.writeConfiguration(QStringLiteral(R"({"tld": "localhost", "paths": []})"));
  ValetSite site(QStringLiteral("shop"), QStringLiteral("test"), QStringLiteral("/x"), std::nullopt,
                 false);
  ASSERT_TRUE(site.makeUrl());
  EXPECT_EQ(site.makeUrl()->toString(), QStringLiteral("http://shop.localhost"));
  // A space cannot stand in a host name, so there is no address at all, not one with an escaped
  // name.
  site.name = QStringLiteral("my shop");
  EXPECT_EQ(site.getListableUrl(), std::nullopt);
}

TEST_F(ValetSiteTest, AnAddressAlwaysOpensTheSitesOwnHost) {
  // Each refused name would change the meaning of the address if it were simply pasted in. With
  // "a@b" the part before the @ would become a user name and the host would be b.test; "shop#1",
  // "x?y" and "a/b" would end the host early, "a:80" would add a port, "a%40b" hides an @, and
  // "a..b" has an empty label.
  const struct {
    const char* name;
    const char* url;  // null: no address
  } cases[] = {
      {"a@b", nullptr},
      {"shop#1", nullptr},
      {"x?y", nullptr},
      {"a/b", nullptr},
      {"a:80", nullptr},
      {"a%40b", nullptr},
      {"a..b", nullptr},
      {"", nullptr},
      {"my.app", "http://my.app.test"},
      {"my_app-2", "http://my_app-2.test"},
      {"Café", "http://xn--caf-dma.test"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ValetSite site(QString::fromUtf8(c.name), QStringLiteral("test"), QStringLiteral("/x"),
                         std::nullopt, false);
    CapturedLog log;
    const std::optional<QUrl> url = site.makeUrl();
    const std::string logged = log.text();
    // The add sheets ask the same rule before a name exists, and quietly.
    CapturedLog quiet;
    EXPECT_EQ(hasValetAddress(site.name, QStringLiteral("test")), url.has_value());
    EXPECT_EQ(quiet.text(), "");
    if (c.url == nullptr) {
      // The message is built only when the check fails, which is exactly when url holds a value,
      // so the arrow never meets an empty optional.
      EXPECT_EQ(url, std::nullopt) << url->toString().toStdString();
      EXPECT_THAT(logged, HasSubstr("no valid host name"));
    } else {
      ASSERT_TRUE(url);
      // The encoded form is compared because it holds the host in ASCII: "Café" is lower-cased and
      // becomes xn--caf-dma.
      EXPECT_EQ(QString::fromLatin1(url->toEncoded()), QString::fromUtf8(c.url));
      EXPECT_EQ(logged, "");
    }
  }
  // The name contains a dot and a label that begins with the domain. The domain must still be
  // appended whole, giving api.testing.test.
  const ValetProxy proxy(QStringLiteral("api.testing"), QStringLiteral("test"),
                         QStringLiteral("http://127.0.0.1:80"), true);
  EXPECT_EQ(proxy.makeUrl()->toString(), QStringLiteral("https://api.testing.test"));
  // Proxies refuse the same names as sites do.
  const ValetProxy hostile(QStringLiteral("a@b"), QStringLiteral("test"), QString(), false);
  EXPECT_EQ(hostile.makeUrl(), std::nullopt);
}

TEST_F(ValetSiteTest, FakeSiteTakesItsFactsAsGiven) {
  // Nothing has to exist on disk for this site. The path keeps its tilde as given and serves as
  // the alias path too, because the site is declared linked.
  const FakeValetSite site(QStringLiteral("concord"), QStringLiteral("test"), false,
                           QStringLiteral("~/Code/concord"), true, QStringLiteral("Laravel (^8.0)"),
                           QStringLiteral("^7.4"), QStringLiteral("7.4"));
  EXPECT_EQ(site.absolutePath, QStringLiteral("~/Code/concord"));
  EXPECT_EQ(site.aliasPath, QStringLiteral("~/Code/concord"));
  EXPECT_EQ(site.preferredPhpVersionSource, PhpVersionSource::require);
  EXPECT_EQ(site.servingPhpVersion(), QStringLiteral("7.4"));
  // The requirement "^7.4" and the isolated 7.4 fit, and the flag is already right after
  // construction without a call to evaluateCompatibility.
  EXPECT_TRUE(site.isCompatibleWithPreferredPhpVersion);
  EXPECT_EQ(site.getListableType(), QStringLiteral("Laravel (^8.0)"));

  // An empty requirement turns the source into unknown, where the filled one above counts as taken
  // from require.
  const FakeValetSite plain(QStringLiteral("p"), QStringLiteral("test"), true, QStringLiteral("/p"),
                            false, std::nullopt, QString());
  EXPECT_EQ(plain.preferredPhpVersionSource, PhpVersionSource::unknown);
  EXPECT_EQ(plain.getListableKind(), QStringLiteral("parked"));
  EXPECT_TRUE(plain.secured);
}

TEST_F(ValetSiteTest, ProxyAnswersTheListAndIsSecuredByItsKey) {
  ValetProxy proxy(QStringLiteral("api"), QStringLiteral("test"),
                   QStringLiteral("http://127.0.0.1:8080"), false);
  // The secured state is read from disk at this call and then kept. The key written below
  // therefore changes nothing until the second call, after which the address switches from http to
  // https.
  proxy.determineSecured();
  EXPECT_FALSE(proxy.secured);
  EXPECT_EQ(proxy.makeUrl()->toString(), QStringLiteral("http://api.test"));
  writeTestFile(home.valetPath(QStringLiteral("Certificates/api.test.key")), QString());
  proxy.determineSecured();
  EXPECT_TRUE(proxy.getListableSecured());
  EXPECT_EQ(proxy.getListableUrl()->toString(), QStringLiteral("https://api.test"));
  EXPECT_EQ(proxy.getListableName(), QStringLiteral("api"));
  // A proxy has no folder, so its name stands in for the path. The PHP version is empty for it,
  // and kind and type are both "proxy".
  EXPECT_EQ(proxy.getListableAbsolutePath(), QStringLiteral("api"));
  EXPECT_EQ(proxy.getListablePhpVersionTarget(), QString());
  EXPECT_EQ(proxy.getListableKind(), QStringLiteral("proxy"));
  EXPECT_EQ(proxy.getListableType(), QStringLiteral("proxy"));
}

}  // namespace
