/*
 * Runs each ValetInteractor operation through the real shell against the fake valet and checks
 * three things: the arguments that arrived, the files left in the sandbox, and the sites and
 * proxies read back from them. Operations run in a job while events are pumped; the scans go
 * through the shared Valet, whose configuration SetUp loads first. Sites and proxies are handed
 * from step to step, so a test passes on the object the last operation returned or a new scan
 * found. The later tests cover a valet that changes nothing, values full of shell syntax, and
 * names that must be refused before a command runs.
 */
#include "end_to_end_test.h"

#include "base/paths.h"
#include "base/process/shell_quote.h"
#include "php/php_installation.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "support/pump_events.h"
#include "support/recording_main_menu.h"
#include "support/thrown_error.h"
#include "valet/active_site_php_versions.h"
#include "valet/fixed_site_php_versions.h"
#include "valet/valet.h"
#include "valet/valet_domain_scanner.h"
#include "valet/valet_interaction_error.h"
#include "valet/valet_interactor.h"
#include "valet/valet_name_error.h"
#include "valet/valet_proxy.h"
#include "valet/valet_proxy_target_error.h"
#include "valet/valet_scanner.h"
#include "valet/valet_site.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gmock/gmock.h>

#include <functional>

namespace {

// Every file named `marker` where a command that ran outside its "cd" could have made it: the
// working folder and the temporary folders themselves, and anywhere under HOME, the sandbox's
// /tmp and the fake prefix.
QStringList markersLeftBy(const QString& marker) {
  // Tells nothing about who made a file, so a caller takes one list before and one after its
  // commands and compares them.
  QStringList found;
  const auto look = [&](const QString& folder, bool deep) {
    // An unset TMPDIR reads as an empty string, which names no folder to search.
    if (folder.isEmpty()) {
      return;
    }
    // Hidden entries are included so that a marker under a dot folder is found too, and System
    // adds links whose target is gone.
    QDirIterator files(folder, {marker}, QDir::AllEntries | QDir::Hidden | QDir::System,
                       deep ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (files.hasNext()) {
      found << files.next();
    }
  };
  look(QDir::currentPath(), false);
  look(qEnvironmentVariable("TMPDIR"), false);
  look(QStringLiteral("/var/tmp"), false);
  look(FakeHomebrew::home(), true);
  look(QStringLiteral("/tmp"), true);
  look(FakeHomebrew::prefix(), true);
  // The searched folders may overlap, for instance when the working folder is itself in the
  // sandbox, and would then list a file twice.
  found.removeDuplicates();
  return found;
}

using Site = ValetInteractor::Site;
using Proxy = ValetInteractor::Proxy;
using FakeHomebrew::Call;

// The sudo flag is compared with the arguments, so valetCall({"secure"}, true) matches "sudo valet
// secure" and not the same command without sudo.
Call valetCall(const QStringList& arguments, bool sudo = false) {
  return {sudo, QStringLiteral("valet"), arguments};
}

// The fake prefix's nginx is the plain formula.
const Call restartNginx{
    true,
    QStringLiteral("brew"),
    {QStringLiteral("services"), QStringLiteral("restart"), QStringLiteral("nginx")}};

// The presence of this file is what tells a secured host: "shop" gives Certificates/shop.test.key.
QString keyFile(const QString& host) {
  return FakeHomebrew::valetPath(QStringLiteral("Certificates/") + host +
                                 QStringLiteral(".test.key"));
}

// Holds a proxy's target or a site's isolation; "shop" gives Nginx/shop.test. For a linked site
// without isolation there need not be such a file.
QString nginxFile(const QString& host) {
  return FakeHomebrew::valetPath(QStringLiteral("Nginx/") + host + QStringLiteral(".test"));
}

// A missing or unreadable file reads as empty text, so a search for a line in it fails as an
// ordinary expectation.
QString readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Each Valet operation through the real shell against the fake valet, with the engine's own scan
// and read-backs. The site PHP facts are fixed: the fake prefix's four versions, 8.2 linked.
class ValetOperationsTest : public EndToEndTest {
protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    // The scans and the interactor's read-backs use the shared Valet, so its configuration has to
    // be loaded before the first of them.
    Valet::shared().loadConfiguration();
    ASSERT_TRUE(Valet::shared().config());
    FakeHomebrew::clearCalls();
  }

  // A folder under the home, made on the disk.
  static QString folder(const QString& name) {
    // Returns the absolute path, which later checks compare with link targets. mkpath also
    // succeeds when the folder already exists.
    const QString path = FakeHomebrew::home() + QStringLiteral("/Code/") + name;
    EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
    return path;
  }

  // Links the folder as a site and finds it in a fresh scan.
  Site linked(const QString& path, const QString& name) {
    // Leaves two recorded calls, "valet link" and "valet links", so a test that compares whole
    // lists either expects them or clears them. The result is null when the scan finds no such
    // site, so callers assert it before use.
    runInJobPumpingEvents([&] { interactor.linkFolder(path, name); });
    return scannedSite(name);
  }

  // Reloads from the disk on every call, so the result shows what the files say and not what an
  // operation returned. It adds a failure and returns null for an unknown name, because ASSERT
  // cannot be used where a value is returned.
  static Site scannedSite(const QString& name) {
    Valet::shared().reloadSites();
    for (const auto& site : Valet::shared().sites()) {
      if (site->name == name) {
        return site;
      }
    }
    ADD_FAILURE() << "no site " << name.toStdString();
    return nullptr;
  }

  // Looks a proxy up by its domain without the ending: "mail", not "mail.test".
  static Proxy scannedProxy(const QString& domain) {
    Valet::shared().reloadSites();
    for (const auto& proxy : Valet::shared().proxies()) {
      if (proxy->domain == domain) {
        return proxy;
      }
    }
    ADD_FAILURE() << "no proxy " << domain.toStdString();
    return nullptr;
  }

  // The overrides are declared above `interactor`, so they are in place before it is made and are
  // released after it.
  ValetScanner::Override scanner{std::make_shared<ValetDomainScanner>()};
  // The linked version 8.2.15 makes a site without isolation report 8.2, and 8.0 and 8.1, which
  // the tests isolate to, are among the installed ones.
  ActiveSitePhpVersions::Override php{std::make_shared<FixedSitePhpVersions>(
      QStringList{QStringLiteral("8.0"), QStringLiteral("8.1"), QStringLiteral("8.2"),
                  QStringLiteral("8.3")},
      VersionNumber::make(QStringLiteral("8.2.15")))};
  // Records what is asked of the status menu; several tests require that nothing is.
  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  ActiveMainMenu::Override menuGuard{menu};
  ValetInteractor interactor;
};

TEST_F(ValetOperationsTest, LinksAndUnlinksAFolder) {
  const QString path = folder(QStringLiteral("shop"));
  const Site site = linked(path, QStringLiteral("shop"));
  ASSERT_TRUE(site);
  EXPECT_EQ(site->absolutePath, path);
  EXPECT_EQ(site->getListableKind(), QStringLiteral("linked"));
  // The folder is linked by its name alone: the path is not an argument but the folder the command
  // runs in.
  EXPECT_EQ(FakeHomebrew::calls(),
            (QList<Call>{valetCall({QStringLiteral("link"), QStringLiteral("shop")}),
                         valetCall({QStringLiteral("links")})}));

  runInJobPumpingEvents([&] { interactor.unlinkSite(site); });
  EXPECT_EQ(FakeHomebrew::calls().last(),
            valetCall({QStringLiteral("unlink"), QStringLiteral("shop")}));
  // Asks for the link itself, since exists() would follow it and report on the target folder.
  EXPECT_FALSE(QFileInfo(FakeHomebrew::valetPath(QStringLiteral("Sites/shop"))).isSymLink());
  Valet::shared().reloadSites();
  EXPECT_TRUE(Valet::shared().sites().isEmpty());
  EXPECT_TRUE(menu->calls().isEmpty());
}

TEST_F(ValetOperationsTest, SecuresAndUnsecuresASiteReadingTheKeyFileBack) {
  const Site site = linked(folder(QStringLiteral("shop")), QStringLiteral("shop"));
  ASSERT_TRUE(site);
  ASSERT_FALSE(site->secured);
  FakeHomebrew::clearCalls();

  // Gives back a new site and leaves the one passed in as it was, so the test goes on with the
  // returned one.
  const Site secured = runInJobPumpingEvents([&] { return interactor.toggleSecureSite(site); });
  EXPECT_TRUE(secured->secured);
  EXPECT_TRUE(QFile::exists(keyFile(QStringLiteral("shop"))));
  // The shared list has to hold the returned site in place of the old one; only one site is
  // linked, so first() is it.
  EXPECT_EQ(Valet::shared().sites().first(), secured);
  // Takes the site from the first toggle, whose `secured` is true, and so goes the other way and
  // removes the key.
  const Site unsecured =
      runInJobPumpingEvents([&] { return interactor.toggleSecureSite(secured); });
  EXPECT_FALSE(unsecured->secured);
  EXPECT_FALSE(QFile::exists(keyFile(QStringLiteral("shop"))));
  // No name is passed: Valet secures the site of the folder it runs in.
  EXPECT_EQ(FakeHomebrew::calls(), (QList<Call>{valetCall({QStringLiteral("secure")}, true),
                                                valetCall({QStringLiteral("unsecure")}, true)}));
  EXPECT_TRUE(menu->calls().isEmpty());
}

TEST_F(ValetOperationsTest, IsolatesASiteAndRemovesTheIsolationReadingTheNginxFileBack) {
  const Site site = linked(folder(QStringLiteral("shop")), QStringLiteral("shop"));
  ASSERT_TRUE(site);
  // Sets the starting point: without isolation the site is served by the linked version.
  ASSERT_EQ(site->servingPhpVersion(), QStringLiteral("8.2"));
  FakeHomebrew::clearCalls();

  const Site isolated =
      runInJobPumpingEvents([&] { return interactor.isolateSite(site, QStringLiteral("8.0")); });
  EXPECT_EQ(isolated->servingPhpVersion(), QStringLiteral("8.0"));
  EXPECT_THAT(readText(nginxFile(QStringLiteral("shop"))).toStdString(),
              testing::HasSubstr("# ISOLATED_PHP_VERSION=php@8.0"));
  // A new scan must find 8.0 as well, which shows that the version came from the Nginx file and
  // not just from the request.
  EXPECT_EQ(scannedSite(QStringLiteral("shop"))->servingPhpVersion(), QStringLiteral("8.0"));

  const Site back = runInJobPumpingEvents([&] { return interactor.unisolateSite(isolated); });
  EXPECT_FALSE(back->isolatedPhpVersion);
  EXPECT_FALSE(QFile::exists(nginxFile(QStringLiteral("shop"))));
  EXPECT_EQ(FakeHomebrew::calls(),
            (QList<Call>{valetCall({QStringLiteral("isolate"), QStringLiteral("php@8.0"),
                                    QStringLiteral("--site"), QStringLiteral("shop")},
                                   true),
                         valetCall({QStringLiteral("unisolate"), QStringLiteral("--site"),
                                    QStringLiteral("shop")},
                                   true)}));
}

TEST_F(ValetOperationsTest, AddsTogglesAndRemovesAProxy) {
  const QString target = QStringLiteral("http://127.0.0.1:8025");
  // The last argument asks for a secured proxy; false leaves out "--secure".
  runInJobPumpingEvents([&] { interactor.createProxy(QStringLiteral("mail"), target, false); });
  const Proxy proxy = scannedProxy(QStringLiteral("mail"));
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy->target, target);
  EXPECT_FALSE(proxy->secured);

  // Valet has no command here that changes a proxy in place: it is removed and made again with or
  // without "--secure", then nginx is restarted.
  const Proxy secured = runInJobPumpingEvents([&] { return interactor.toggleSecureProxy(proxy); });
  EXPECT_TRUE(secured->secured);
  EXPECT_TRUE(QFile::exists(keyFile(QStringLiteral("mail"))));
  // The target has to survive the removal in between, so it is read again from the new file.
  EXPECT_EQ(scannedProxy(QStringLiteral("mail"))->target, target);
  const Proxy plain = runInJobPumpingEvents([&] { return interactor.toggleSecureProxy(secured); });
  EXPECT_FALSE(plain->secured);
  EXPECT_TRUE(menu->calls().isEmpty()) << "nginx is restarted without the status menu";

  runInJobPumpingEvents([&] { interactor.removeProxy(plain); });
  EXPECT_FALSE(QFile::exists(nginxFile(QStringLiteral("mail"))));
  const QStringList proxyWords = {QStringLiteral("proxy"), QStringLiteral("mail"), target};
  const Call unproxy = valetCall({QStringLiteral("unproxy"), QStringLiteral("mail")});
  // Nine calls: two for creating (proxy, restart), three for each of the two toggles (unproxy,
  // proxy, restart) and one for removing, which restarts nothing. The scans in between add none.
  EXPECT_EQ(FakeHomebrew::calls(),
            (QList<Call>{valetCall(proxyWords), restartNginx, unproxy,
                         valetCall(proxyWords + QStringList{QStringLiteral("--secure")}),
                         restartNginx, unproxy, valetCall(proxyWords), restartNginx, unproxy}));

  // Secures at creation, without a toggle, and is checked through a scan.
  runInJobPumpingEvents([&] { interactor.createProxy(QStringLiteral("api"), target, true); });
  EXPECT_TRUE(scannedProxy(QStringLiteral("api"))->secured);
}

TEST_F(ValetOperationsTest, AToggleNeverLosesAProxyWhoseTargetValetCannotBeGiven) {
  // A target as an older tool or a hand edit may have left it in the Nginx file.
  FakeHomebrew::writeBytes(nginxFile(QStringLiteral("odd")),
                           "server {\n    location / {\n        proxy_pass -x:80;\n    }\n}\n");
  // The scanner takes the target as it stands, so a proxy can be listed although its target could
  // not be handed back to Valet.
  const Proxy odd = scannedProxy(QStringLiteral("odd"));
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->target, QStringLiteral("-x:80"));
  EXPECT_THROW(runInJobPumpingEvents([&] { return interactor.toggleSecureProxy(odd); }),
               ValetProxyTargetError);
  // The refusal must come before the first command. A toggle begins with unproxy, so refusing only
  // at the second step would already have removed the proxy.
  EXPECT_TRUE(FakeHomebrew::calls().isEmpty());
  EXPECT_THAT(readText(nginxFile(QStringLiteral("odd"))).toStdString(),
              testing::HasSubstr("proxy_pass -x:80;"));
}

TEST_F(ValetOperationsTest, AValetWhoseChangesDoNotTakeFailsTheCheckedOperations) {
  const QString path = folder(QStringLiteral("shop"));
  const Site site = linked(path, QStringLiteral("shop"));
  ASSERT_TRUE(site);
  runInJobPumpingEvents(
      [&] { interactor.createProxy(QStringLiteral("mail"), QStringLiteral("http://h:1"), false); });
  const Proxy proxy = scannedProxy(QStringLiteral("mail"));
  ASSERT_TRUE(proxy);
  // Switched on only now, because the link and the proxy above had to take effect. From here the
  // fake records commands but changes nothing.
  FakeHomebrew::setValetIgnoresCommands(true);
  FakeHomebrew::clearCalls();

  // Each command is the shell text the error must carry, with the quoting included. Securing
  // enters the site's folder first; "--" ends the options of cd, so a path that begins with "-"
  // stays a path.
  const struct {
    const char* name;
    std::function<void()> operation;
    QString command;
  } cases[] = {
      {"secure", [&] { interactor.toggleSecureSite(site); },
       QStringLiteral("cd -- ") + shellQuote(path) + QStringLiteral(" && sudo ") + Paths::valet() +
           QStringLiteral(" secure && exit")},
      {"isolate", [&] { interactor.isolateSite(site, QStringLiteral("8.1")); },
       QStringLiteral("sudo ") + Paths::valet() +
           QStringLiteral(" isolate 'php@8.1' --site 'shop'")},
      {"secure proxy", [&] { interactor.toggleSecureProxy(proxy); },
       Paths::valet() + QStringLiteral(" unproxy 'mail' && ") + Paths::valet() +
           QStringLiteral(" proxy 'mail' 'http://h:1' --secure")},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const auto error = thrownError<ValetInteractionError>(
        [&] { runInJobPumpingEvents(test.operation); }, ValetInteractionError(QString()));
    EXPECT_EQ(error.command, test.command);
  }
  // A failed operation must not leave its wished-for state in the shared list.
  EXPECT_FALSE(Valet::shared().sites().first()->secured);
  EXPECT_FALSE(Valet::shared().sites().first()->isolatedPhpVersion);
  // Secure and isolate count one each, and the proxy's toggle two, unproxy and proxy: 1 + 1 + 2 =
  // 4.
  EXPECT_EQ(FakeHomebrew::calls().size(), 4) << "each command ran, and no restart of nginx";
}

TEST_F(ValetOperationsTest, HostileValuesArriveAsExactlyTheArgumentsIntended) {
  // A file of this name may already lie in a shared temporary folder, so what is there beforehand
  // is taken off at the end.
  const QStringList before = markersLeftBy(QStringLiteral("pwned"));
  const QSet<QString> markersBefore(before.begin(), before.end());
  const QStringList names = {
      QStringLiteral("a b"),     QStringLiteral("it's"),          QStringLiteral("$(touch pwned)"),
      QStringLiteral("one;two"), QStringLiteral("`touch pwned`"), QStringLiteral("ünïcode")};
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    // Each round compares the whole call list, so it has to start from an empty one.
    FakeHomebrew::clearCalls();
    // The folder's name differs from the site's ("in a b" against "a b"), so one passed in place
    // of the other would show.
    const QString path = folder(QStringLiteral("in ") + name);
    const Site site = linked(path, name);
    ASSERT_TRUE(site);
    EXPECT_EQ(QFileInfo(FakeHomebrew::valetPath(QStringLiteral("Sites/") + name)).symLinkTarget(),
              path);
    runInJobPumpingEvents([&] { interactor.isolateSite(site, QStringLiteral("8.1")); });
    // Removes the site before a proxy of the same name is made.
    runInJobPumpingEvents([&] { interactor.unlinkSite(site); });
    runInJobPumpingEvents(
        [&] { interactor.createProxy(name, QStringLiteral("http://127.0.0.1:1"), false); });
    // Arguments are compared as a list, so "a b" must arrive as one element; without quoting the
    // shell would hand over two. The `$(...)` and backquoted names must arrive unexpanded.
    EXPECT_EQ(FakeHomebrew::calls(),
              (QList<Call>{
                  valetCall({QStringLiteral("link"), name}), valetCall({QStringLiteral("links")}),
                  valetCall({QStringLiteral("isolate"), QStringLiteral("php@8.1"),
                             QStringLiteral("--site"), name},
                            true),
                  valetCall({QStringLiteral("unlink"), name}),
                  valetCall({QStringLiteral("proxy"), name, QStringLiteral("http://127.0.0.1:1")}),
                  restartNginx}));
  }

  // Folders: the working folder of link and secure is exactly the path.
  const QStringList paths = {
      folder(QStringLiteral("quote's $(touch pwned); `touch pwned`")),
      folder(QStringLiteral("line\nbreak")),
      folder(QStringLiteral("-dash")),
  };
  // The three folders are linked in turn under the one name "site", so each round must undo what
  // it made.
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    const Site site = linked(path, QStringLiteral("site"));
    ASSERT_TRUE(site);
    EXPECT_EQ(QFileInfo(FakeHomebrew::valetPath(QStringLiteral("Sites/site"))).symLinkTarget(),
              path);
    EXPECT_TRUE(runInJobPumpingEvents([&] { return interactor.toggleSecureSite(site); })->secured);
    runInJobPumpingEvents([&] { interactor.unlinkSite(site); });
    // Unlinking does not count on the key going too. One left behind would make the next round's
    // site read as secured, and its toggle would then unsecure it.
    QFile::remove(keyFile(QStringLiteral("site")));
  }
  // A relative folder that begins with "-" is a folder, not an option of cd.
  {
    // The working folder belongs to the whole process. It is changed only for this link, so that
    // "-dash" is resolved under Code.
    ASSERT_TRUE(QDir::setCurrent(FakeHomebrew::home() + QStringLiteral("/Code")));
    runInJobPumpingEvents(
        [&] { interactor.linkFolder(QStringLiteral("-dash"), QStringLiteral("dash")); });
    // Goes back at once, also because markersLeftBy searches the current folder and must see the
    // same one in both of its runs.
    EXPECT_TRUE(FakeHomebrew::returnToStartFolder());
    EXPECT_EQ(QFileInfo(FakeHomebrew::valetPath(QStringLiteral("Sites/dash"))).symLinkTarget(),
              paths.last());
  }

  // Targets are handed over as they are, a leading "-" too (Valet itself rejects that one).
  const QStringList targets = {QStringLiteral("http://127.0.0.1:1/a b"),
                               QStringLiteral("http://127.0.0.1:1/it's"),
                               QStringLiteral("http://127.0.0.1:1/$(touch /tmp/pwned)"),
                               QStringLiteral("http://127.0.0.1:1/;touch /tmp/pwned"),
                               QStringLiteral("http://127.0.0.1:1/\nx"),
                               QStringLiteral("-x"),
                               QStringLiteral("--secure")};
  for (const QString& target : targets) {
    SCOPED_TRACE(target.toStdString());
    runInJobPumpingEvents([&] { interactor.createProxy(QStringLiteral("api"), target, false); });
    // Calls pile up over the rounds, so only the last two are compared: the proxy with its target
    // as a single argument, and the restart of nginx.
    EXPECT_EQ(FakeHomebrew::calls().mid(FakeHomebrew::calls().size() - 2),
              (QList<Call>{valetCall({QStringLiteral("proxy"), QStringLiteral("api"), target}),
                           restartNginx}));
  }
  EXPECT_FALSE(QFile::exists(keyFile(QStringLiteral("api"))))
      << "Valet read \"--secure\" as its option and, short of a target, refused";
  const QStringList ran = markersLeftBy(QStringLiteral("pwned"));
  // Subtracting the earlier set leaves only the files made during this test.
  EXPECT_EQ(QSet<QString>(ran.begin(), ran.end()) - markersBefore, QSet<QString>())
      << "a value ran as a command";
}

TEST_F(ValetOperationsTest, NamesValetWouldMisreadNeverReachIt) {
  const Site shop = linked(folder(QStringLiteral("shop")), QStringLiteral("shop"));
  ASSERT_TRUE(shop);
  FakeHomebrew::clearCalls();
  // The names have a leading "-", a "/", a line break or a NUL character. The explicit length of 4
  // keeps the NUL, at which a plain C string would end. Spaces, quotes and "$(...)" are not
  // refused, as the test above shows.
  for (const QString& name :
       {QStringLiteral("-x"), QStringLiteral("--secure"), QStringLiteral("a/b"),
        QStringLiteral("line\nbreak"), QString::fromUtf8("nul\0", 4)}) {
    SCOPED_TRACE(name.toStdString());
    // A copy of a real site with only the name exchanged, so that the name alone can be the reason
    // for the refusal.
    auto site = shop->clone();
    site->name = name;
    const Site renamed = site;
    const auto proxy = std::make_shared<const ValetProxy>(name, QStringLiteral("test"),
                                                          QStringLiteral("http://h:1"), false);
    // Every operation that takes a name is tried with every bad one: 7 operations with 5 names
    // make 35 refusals. Those that remove something are included, since a name such as "--secure"
    // would be read as an option there too.
    const std::function<void()> operations[] = {
        [&] { interactor.linkFolder(shop->absolutePath, name); },
        [&] { interactor.unlinkSite(renamed); },
        [&] { interactor.isolateSite(renamed, QStringLiteral("8.1")); },
        [&] { interactor.unisolateSite(renamed); },
        [&] { interactor.createProxy(name, QStringLiteral("http://h:1"), true); },
        [&] { interactor.toggleSecureProxy(proxy); },
        [&] { interactor.removeProxy(proxy); },
    };
    for (const auto& operation : operations) {
      EXPECT_THROW(runInJobPumpingEvents(operation), ValetNameError);
    }
  }
  // Checked once after all rounds: a single command from any of them would show, even from an
  // operation that refuses only after its first step.
  EXPECT_TRUE(FakeHomebrew::calls().isEmpty());
  EXPECT_TRUE(menu->calls().isEmpty());
}

}  // namespace
