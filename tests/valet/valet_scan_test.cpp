/*
 * Checks how Valet's sites and proxies are found and published, on two levels. The first tests
 * call the disk scanner directly on folders, links and nginx files in a test home. The later ones
 * go through Valet::shared(), which reads the configuration, asks the active scanner, sorts the
 * sites, puts the default site first and publishes the lists. A scripted scanner supplies fixed
 * entries there and can hold a scan open, so overlapping refreshes can be tested without relying
 * on timing.
 */
#include "valet/valet.h"

#include "site_test_home.h"
#include "support/qt_printers.h"
#include "support/scoped_environment_variable.h"
#include "valet/demo/fake_domain_scanner.h"
#include "valet/valet_domain_scanner.h"
#include "valet/valet_interactor.h"
#include "valet/valet_proxy.h"
#include "valet/valet_scanner.h"
#include "valet/valet_site.h"

#include <QFile>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Keeps the order of the list, so comparisons against it check the sorting as well as the
// contents.
QStringList namesOf(const ValetSites& sites) {
  QStringList names;
  for (const auto& site : sites) {
    names << site->name;
  }
  return names;
}

QStringList domainsOf(const ValetProxies& proxies) {
  QStringList domains;
  for (const auto& proxy : proxies) {
    domains << proxy->domain;
  }
  return domains;
}

// Works on the scanner alone: nothing is published, and sites come back in the scanner's own
// order, before Valet sorts them.
class ValetDomainScannerTest : public ::testing::Test {
protected:
  SiteTestHome home;
  ValetDomainScanner scanner;
};

// A site is named after its entry in the parked folder. The link gamma therefore gives "gamma"
// although its target is gamma-project; absolutePath holds the target and aliasPath the link.
TEST_F(ValetDomainScannerTest, FoldersAreParkedLinksLinkedAndPlainFilesIgnored) {
  home.makeFolder(QStringLiteral("Sites/alpha"));
  home.makeFolder(QStringLiteral("Sites/beta"));
  home.makeFolder(QStringLiteral("Elsewhere/gamma-project"));
  home.makeFolder(QStringLiteral("Elsewhere/delta-project"));
  home.link(QStringLiteral("Sites/gamma"), home.path(QStringLiteral("Elsewhere/gamma-project")));
  // Relative to the folder that holds the link, not to the process's working folder.
  home.link(QStringLiteral("Sites/delta"), QStringLiteral("../Elsewhere/delta-project"));
  home.write(QStringLiteral("Sites/notes.txt"), QStringLiteral("hello"));

  CapturedLog log;
  ValetSites sites = scanner.resolveSites({home.path(QStringLiteral("Sites"))});
  // A plain file is no failed site: notes.txt is passed over without a warning.
  EXPECT_THAT(log.text(), Not(HasSubstr("Could not parse")));
  // Sorting by name gives the indexes below a fixed meaning: 0 alpha, 1 beta, 2 delta, 3 gamma.
  std::sort(sites.begin(), sites.end(),
            [](const auto& a, const auto& b) { return a->name < b->name; });
  ASSERT_EQ(namesOf(sites), QStringList({QStringLiteral("alpha"), QStringLiteral("beta"),
                                         QStringLiteral("delta"), QStringLiteral("gamma")}));
  EXPECT_EQ(sites[0]->aliasPath, std::nullopt);
  EXPECT_EQ(sites[0]->absolutePath, home.path(QStringLiteral("Sites/alpha")));
  EXPECT_EQ(sites[2]->absolutePath, home.path(QStringLiteral("Elsewhere/delta-project")));
  EXPECT_EQ(sites[2]->aliasPath, home.path(QStringLiteral("Sites/delta")));
  EXPECT_EQ(sites[3]->absolutePath, home.path(QStringLiteral("Elsewhere/gamma-project")));
  EXPECT_EQ(sites[3]->getListableKind(), QStringLiteral("linked"));
  EXPECT_EQ(sites[3]->tld, QStringLiteral("test"));
}

// The byte E9 alone is not valid UTF-8 and decodes to U+FFFD, so the raw entry and the real folder
// look the same as QStrings. A scanner that trusted the decoded name would list the real folder
// twice.
TEST_F(ValetDomainScannerTest, AnEntryWhoseNameIsNotUtf8IsNoCopyOfItsDecodedNamesake) {
  home.makeFolder(QStringLiteral("Sites/caf\ufffd"));
  home.makeFolder(QStringLiteral("Elsewhere/latin"));
  // Built as bytes and passed to the system call directly, because a QString cannot carry the
  // invalid byte to the disk.
  const QByteArray raw = QFile::encodeName(home.path(QStringLiteral("Sites"))) + "/caf\xe9";
  ASSERT_EQ(::symlink(QFile::encodeName(home.path(QStringLiteral("Elsewhere/latin"))).constData(),
                      raw.constData()),
            0);
  home.write(QStringLiteral(".config/valet/Nginx/api.test"),
             QStringLiteral("proxy_pass http://127.0.0.1:1;"));
  const QByteArray rawProxy =
      QFile::encodeName(home.valetPath(QStringLiteral("Nginx"))) + "/b\xe9ta.test";
  // The copy has valid proxy content and is then renamed, so its name is the only possible reason
  // for leaving it out.
  ASSERT_TRUE(QFile::copy(home.valetPath(QStringLiteral("Nginx/api.test")),
                          home.valetPath(QStringLiteral("Nginx/copy"))));
  ASSERT_EQ(::rename(QFile::encodeName(home.valetPath(QStringLiteral("Nginx/copy"))).constData(),
                     rawProxy.constData()),
            0);

  CapturedLog log;
  EXPECT_EQ(namesOf(scanner.resolveSites({home.path(QStringLiteral("Sites"))})),
            QStringList{QStringLiteral("caf\ufffd")});
  EXPECT_EQ(domainsOf(scanner.resolveProxies(home.valetPath(QStringLiteral("Nginx")))),
            QStringList{QStringLiteral("api")});
  EXPECT_THAT(log.text(), HasSubstr("whose name is not valid UTF-8"));
  ::unlink(raw.constData());
  ::unlink(rawProxy.constData());
}

TEST_F(ValetDomainScannerTest, DanglingLinkIsReportedAndLeftOut) {
  home.makeFolder(QStringLiteral("Sites/alive"));
  home.link(QStringLiteral("Sites/gone"), home.path(QStringLiteral("Removed/project")));
  CapturedLog log;
  const ValetSites sites = scanner.resolveSites({home.path(QStringLiteral("Sites"))});
  // The warning names the link itself and not its missing target, as the link is what the user has
  // to remove or repair.
  EXPECT_THAT(log.text(),
              HasSubstr("Could not parse the site: " +
                        home.path(QStringLiteral("Sites/gone")).toStdString() + ", skipping!"));
  EXPECT_EQ(namesOf(sites), QStringList({QStringLiteral("alive")}));
}

TEST_F(ValetDomainScannerTest, MissingPathDoesNotStopTheOthers) {
  home.makeFolder(QStringLiteral("Code/one"));
  // The missing folder comes first, so the site is found only if the scanner goes on after it.
  const ValetSites sites = scanner.resolveSites(
      {home.path(QStringLiteral("Missing")), home.path(QStringLiteral("Code"))});
  EXPECT_EQ(namesOf(sites), QStringList({QStringLiteral("one")}));
}

// Three conditions meet here: .DS_Store is skipped despite its proxy_pass line, mysite.test has no
// such line, and only the last ".test" is cut from a file name, so api.testing.test gives
// "api.testing".
TEST_F(ValetDomainScannerTest, ProxiesAreTheNginxFilesThatForwardToAPort) {
  home.write(QStringLiteral(".config/valet/Nginx/.DS_Store"),
             QStringLiteral("proxy_pass http://h:1;"));
  home.write(QStringLiteral(".config/valet/Nginx/mysite.test"), QStringLiteral("server {}"));
  home.write(QStringLiteral(".config/valet/Nginx/api.testing.test"),
             QStringLiteral("location / {\n  proxy_pass http://127.0.0.1:8080/;\n}"));
  home.write(QStringLiteral(".config/valet/Nginx/web.test"),
             QStringLiteral("proxy_pass http://127.0.0.1:3000;"));
  home.write(QStringLiteral(".config/valet/Certificates/web.test.key"));

  const ValetProxies proxies = scanner.resolveProxies(home.valetPath(QStringLiteral("Nginx")));
  ASSERT_EQ(domainsOf(proxies),
            QStringList({QStringLiteral("api.testing"), QStringLiteral("web")}));
  // The target ends after the port; the slash that follows it in the file is dropped.
  EXPECT_EQ(proxies[0]->target, QStringLiteral("http://127.0.0.1:8080"));
  EXPECT_FALSE(proxies[0]->secured);
  EXPECT_EQ(proxies[1]->tld, QStringLiteral("test"));
  // Secured because web.test.key exists. The api.testing proxy has no key file and is not.
  EXPECT_TRUE(proxies[1]->secured);
  EXPECT_TRUE(scanner.resolveProxies(home.path(QStringLiteral("NoSuchFolder"))).isEmpty());
}

// Reading /dev/zero would never reach an end, so the scanner has to check the kind of file behind
// the link before it reads, then carry on with the next entry.
TEST_F(ValetDomainScannerTest, NginxEntriesThatAreNoRegularFilesAreWarnedAboutAndSkipped) {
  home.link(QStringLiteral(".config/valet/Nginx/zero.test"), QStringLiteral("/dev/zero"));
  home.write(QStringLiteral(".config/valet/Nginx/web.test"),
             QStringLiteral("proxy_pass http://127.0.0.1:3000;"));
  CapturedLog log;
  const ValetProxies proxies = scanner.resolveProxies(home.valetPath(QStringLiteral("Nginx")));
  EXPECT_EQ(domainsOf(proxies), QStringList{QStringLiteral("web")});
  EXPECT_THAT(log.text(), HasSubstr("Could not read the nginx configuration file at: "));
}

// Hands out the sites and proxies it was given, and can hold a scan in resolveSites until told.
class ScriptedScanner : public DomainScanner {
public:
  ValetSites sites;
  ValetProxies proxies;
  // Answers for resolveSite by path, which Valet uses for the default site. A path that is not in
  // here gives null, the same as a folder that does not resolve.
  QHash<QString, std::shared_ptr<const ValetSite>> single;
  // Atomic because the scanning thread counts while the test thread reads.
  std::atomic<int> scans{0};
  // Set before the scan is started; from then on it changes only under the mutex, in release().
  bool holding = false;

  // Announces that the scan has begun and then sleeps while holding is set. If it is not set, the
  // wait returns at once and the scanner behaves like an ordinary one.
  ValetSites resolveSites(const QStringList&) override {
    ++scans;
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait(lock, [this] { return !holding; });
    return sites;
  }
  std::shared_ptr<const ValetSite> resolveSite(const QString& path) override {
    return single.value(path);
  }
  ValetProxies resolveProxies(const QString&) override { return proxies; }

  // Returns immediately if a scan has already begun. The flag is never cleared, so this can only
  // wait for the first scan of an object.
  void waitUntilEntered() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return entered; });
  }
  void release() {
    const std::lock_guard lock(mutex);
    holding = false;
    changed.notify_all();
  }

private:
  std::mutex mutex;
  // Serves both directions, the scan's start and its release, so each wait tests its own condition
  // and both sides notify everyone.
  std::condition_variable changed;
  bool entered = false;
};

// The folder need not exist: the scripted scanner hands the site on without looking at the disk.
std::shared_ptr<const ValetSite> siteAt(const char* name, const char* folder) {
  return std::make_shared<const ValetSite>(QString::fromUtf8(name), QStringLiteral("test"),
                                           QString::fromUtf8(folder), std::nullopt, false);
}

class ValetScanTest : public ::testing::Test {
protected:
  SiteTestHome home;
  std::shared_ptr<ScriptedScanner> scanner = std::make_shared<ScriptedScanner>();
  ValetScanner::Override scannerGuard{scanner};
};

TEST_F(ValetScanTest, SortsByFolderCodePointsAndPutsTheDefaultSiteFirst) {
  home.writeConfiguration(
      QStringLiteral(R"({"tld": "test", "paths": ["/srv"], "default": "/srv/zz"})"));
  // Folders decide, not names: "aaa" in /srv/x comes after "b" in /srv/b. B (U+0042) sorts before
  // a (U+0061). The two spellings of é count as equal and land after x; compared as written, e
  // plus accent would come before x.
  scanner->sites = {siteAt("b", "/srv/b"),        siteAt("aaa", "/srv/x"),
                    siteAt("a", "/srv/a"),        siteAt("B", "/srv/B"),
                    siteAt("é2", "/srv/e\u0301"), siteAt("é1", "/srv/\u00e9"),
                    siteAt("a2", "/srv/a")};
  // The default site is outside the scanned list and is looked up on its own, which makes the 8
  // sites in the log: seven scanned and this one.
  scanner->single.insert(QStringLiteral("/srv/zz"), siteAt("zz", "/srv/zz"));
  // Given as z, a and expected back that way: proxies are not sorted.
  scanner->proxies = {
      std::make_shared<const ValetProxy>(QStringLiteral("z"), QStringLiteral("test"),
                                         QStringLiteral("http://h:1"), false),
      std::make_shared<const ValetProxy>(QStringLiteral("a"), QStringLiteral("test"),
                                         QStringLiteral("http://h:2"), false)};
  CapturedLog log;
  Valet::shared().reloadSites();
  EXPECT_THAT(log.text(), HasSubstr("8 sites & 2 proxies have been scanned."));
  // Equal folders (also when only their composition differs) keep the scanner's order.
  EXPECT_EQ(namesOf(Valet::shared().sites()),
            QStringList({QStringLiteral("zz"), QStringLiteral("B"), QStringLiteral("a"),
                         QStringLiteral("a2"), QStringLiteral("b"), QStringLiteral("aaa"),
                         QStringLiteral("é2"), QStringLiteral("é1")}));
  EXPECT_EQ(domainsOf(Valet::shared().proxies()),
            QStringList({QStringLiteral("z"), QStringLiteral("a")}));
  EXPECT_FALSE(Valet::shared().isBusy());
}

TEST_F(ValetScanTest, ADefaultSiteThatDoesNotResolveIsLeftOut) {
  // The scripted scanner has nothing for /gone and returns null. The list must then hold no empty
  // entry at its front.
  home.writeConfiguration(QStringLiteral(R"({"tld": "test", "paths": [], "default": "/gone"})"));
  scanner->sites = {siteAt("a", "/srv/a")};
  Valet::shared().reloadSites();
  EXPECT_EQ(namesOf(Valet::shared().sites()), QStringList({QStringLiteral("a")}));
}

TEST_F(ValetScanTest, ARefreshDuringAScanIsSkippedAndTheFirstResultsStand) {
  scanner->sites = {siteAt("first", "/srv/first")};
  scanner->holding = true;
  auto running = std::async(std::launch::async, [] { Valet::shared().reloadSites(); });
  // Without this wait the second refresh could start before the first and become the one that
  // scans.
  scanner->waitUntilEntered();
  EXPECT_TRUE(Valet::shared().isBusy());

  home.writeConfiguration(QStringLiteral(R"({"tld": "localhost", "paths": []})"));
  // The join returns only if the second refresh gives up at once. Had it queued behind the first,
  // which is still held, the test would hang here.
  std::thread second([] { Valet::shared().reloadSites(); });
  second.join();
  // The skipped refresh has still read the new configuration; only the scan was left out.
  EXPECT_EQ(Valet::shared().config()->tld, QStringLiteral("localhost"));

  // Has to precede get(), which waits for a thread that sleeps until this call.
  scanner->release();
  running.get();
  EXPECT_EQ(scanner->scans.load(), 1);
  EXPECT_EQ(namesOf(Valet::shared().sites()), QStringList({QStringLiteral("first")}));
  EXPECT_FALSE(Valet::shared().isBusy());
}

// If the flag stayed set after an exception, every later refresh would be skipped as if a scan
// were still running.
TEST_F(ValetScanTest, TheBusyFlagIsReleasedWhenTheScanThrows) {
  class Failing : public ScriptedScanner {
    ValetSites resolveSites(const QStringList&) override { throw std::runtime_error("disk gone"); }
  };
  const ValetScanner::Override failing(std::make_shared<Failing>());
  EXPECT_THROW(Valet::shared().reloadSites(), std::runtime_error);
  EXPECT_FALSE(Valet::shared().isBusy());
}

// An entry is found by object, not by name or folder. After the first replacement the old object
// is no longer in the list, so the second call, still holding it, has no effect.
TEST_F(ValetScanTest, ReplacingAnEntryPublishesANewListAndIgnoresStaleOnes) {
  const auto old = siteAt("a", "/srv/a");
  scanner->sites = {old, siteAt("b", "/srv/b")};
  Valet::shared().reloadSites();
  const ValetSites before = Valet::shared().sites();

  // Changes a copy, because readers may hold the old object and take it as fixed.
  auto updated = std::make_shared<ValetSite>(*old);
  updated->secured = true;
  Valet::shared().replaceSite(old, updated);
  EXPECT_TRUE(Valet::shared().sites().first()->secured);
  EXPECT_FALSE(before.first()->secured) << "a reader's snapshot never changes";

  Valet::shared().replaceSite(old, siteAt("stale", "/srv/a"));
  EXPECT_EQ(namesOf(Valet::shared().sites()),
            QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(ValetScanTest, ScansTheDiskEndToEnd) {
  home.makeFolder(QStringLiteral("Sites/shop"));
  home.write(QStringLiteral("Sites/shop/composer.json"),
             QStringLiteral(R"({"require": {"php": "^8.0", "laravel/framework": "^10"}})"));
  home.makeFolder(QStringLiteral("Code/blog"));
  home.write(QStringLiteral("Code/blog/wp-config.php"));
  home.link(QStringLiteral("Sites/blog"), home.path(QStringLiteral("Code/blog")));
  // One folder holds both kinds of file: this one has no proxy_pass line and sets the PHP version
  // of the site blog, while api.test becomes a proxy.
  home.write(QStringLiteral(".config/valet/Nginx/blog.test"),
             QStringLiteral("ISOLATED_PHP_VERSION=php@7.4"));
  home.write(QStringLiteral(".config/valet/Nginx/api.test"),
             QStringLiteral("proxy_pass http://127.0.0.1:9000;"));
  home.makeFolder(QStringLiteral("Code/welcome"));
  home.writeConfiguration(QStringLiteral(R"({"tld": "test", "paths": [")") +
                          home.path(QStringLiteral("Sites")) +
                          QStringLiteral(R"("], "default": ")") +
                          home.path(QStringLiteral("Code/welcome")) + QStringLiteral(R"("})"));
  // Puts the disk scanner in place of the fixture's scripted one for the rest of this test.
  const ValetScanner::Override real(std::make_shared<ValetDomainScanner>());

  Valet::shared().reloadSites();
  const ValetSites sites = Valet::shared().sites();
  // The default site leads. The others follow by target folder, so blog in Code comes before shop
  // in Sites, even though its link also lies in Sites.
  ASSERT_EQ(namesOf(sites), QStringList({QStringLiteral("welcome"), QStringLiteral("blog"),
                                         QStringLiteral("shop")}));
  EXPECT_EQ(sites[1]->servingPhpVersion(), QStringLiteral("7.4"));
  EXPECT_EQ(sites[1]->getListableType(), QStringLiteral("WordPress"));
  EXPECT_EQ(sites[2]->getListableType(), QStringLiteral("Laravel"));
  EXPECT_TRUE(sites[2]->isCompatibleWithPreferredPhpVersion);
  EXPECT_EQ(domainsOf(Valet::shared().proxies()), QStringList({QStringLiteral("api")}));
}

// The disk holds a parked site that is also the configured default, and neither role may bring it
// into the demonstration list.
TEST(DemonstrationModeTest, ShowsTheDemonstrationSitesWhateverTheDiskHolds) {
  SiteTestHome home;
  home.makeFolder(QStringLiteral("Sites/real"));
  home.writeConfiguration(QStringLiteral(R"({"tld": "test", "paths": [")") +
                          home.path(QStringLiteral("Sites")) +
                          QStringLiteral(R"("], "default": ")") +
                          home.path(QStringLiteral("Sites/real")) + QStringLiteral(R"("})"));
  // Installing the demonstration mode replaces both the scanner and the interactor of the process,
  // so both need a guard that puts them back.
  const ValetScanner::Override restore(std::make_shared<ValetDomainScanner>());
  const ValetInteractor::Override restoreInteractor(std::make_shared<ValetInteractor>());
  {
    const ScopedEnvironmentVariable unset("CORVANE_MARKETING_MODE");
    EXPECT_FALSE(Valet::installMarketingModeScanner());
    EXPECT_FALSE(std::dynamic_pointer_cast<FakeDomainScanner>(ValetScanner::active()));
  }
  const ScopedEnvironmentVariable empty("CORVANE_MARKETING_MODE", QByteArray());
  CapturedLog log;
  ASSERT_TRUE(Valet::installMarketingModeScanner());
  EXPECT_THAT(log.text(), HasSubstr("Using a fake list of sites for Marketing Mode!"));
  ASSERT_TRUE(std::dynamic_pointer_cast<FakeDomainScanner>(ValetScanner::active()));

  Valet::shared().reloadSites();
  EXPECT_EQ(namesOf(Valet::shared().sites()),
            QStringList({QStringLiteral("concord"), QStringLiteral("forge"),
                         QStringLiteral("laravel"), QStringLiteral("tailwind"),
                         QStringLiteral("drupal"), QStringLiteral("wordpress")}));
  const ValetProxies proxies = Valet::shared().proxies();
  ASSERT_EQ(domainsOf(proxies), QStringList({QStringLiteral("mailgun")}));
  EXPECT_EQ(proxies[0]->target, QStringLiteral("http://127.0.0.1:9999"));

  const auto concord = Valet::shared().sites().first();
  EXPECT_EQ(concord->servingPhpVersion(), QStringLiteral("7.4"));
  EXPECT_EQ(concord->getListableKind(), QStringLiteral("linked"));
  // The same objects each scan: the interactor's changes to the lists are what the next scan shows.
  Valet::shared().reloadSites();
  // A comparison of pointers: a scan that rebuilt the demonstration sites would fail here even
  // with equal contents.
  EXPECT_EQ(Valet::shared().sites().first(), concord);
}

}  // namespace
