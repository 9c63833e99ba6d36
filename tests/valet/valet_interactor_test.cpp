/*
 * Drives the site and proxy operations against a test home folder and a shell that records command
 * lines instead of running them. A test's effect callback changes the files that Valet would have
 * changed; the interactor then reads them back, and the test compares the command lines, the
 * returned object and the published lists. Operations run in background jobs while the main thread
 * pumps events, and errors come back through the job's future. The last tests do the same with the
 * demonstration interactor, which works on a fake scanner's lists and is expected to run no
 * command at all.
 */
#include "valet/valet_interactor.h"
#include "base/jobs/jobs.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "php/php_installation.h"
#include "site_test_home.h"
#include "support/pump_events.h"
#include "support/qt_printers.h"
#include "support/recording_main_menu.h"
#include "support/recording_shell.h"
#include "support/scoped_environment_variable.h"
#include "support/thrown_error.h"
#include "valet/demo/demonstration_interactor.h"
#include "valet/demo/fake_domain_scanner.h"
#include "valet/demo/fake_valet_interactor.h"
#include "valet/valet_domain_scanner.h"
#include "valet/valet_interaction_error.h"
#include "valet/valet_name_error.h"
#include "valet/valet_proxy.h"
#include "valet/valet_proxy_target_error.h"
#include "valet/valet_scanner.h"
#include "valet/valet_site.h"

#include <gmock/gmock.h>

#include <functional>

namespace {

using Site = ValetInteractor::Site;
using Proxy = ValetInteractor::Proxy;

// The prefix the fixture names has no nginx-full.
const QString restartNginx = QStringLiteral("sudo /opt/homebrew/bin/brew services restart 'nginx'");

// A shell that records each command line and then lets the test play Valet's part on the disk.
class SimulatedValetShell : public RecordingShell {
public:
  // Runs on the thread that issued the command, after the line is recorded, and is read without a
  // lock, so set it before the job starts. Left empty, it stands for a Valet that changes nothing
  // on the disk.
  std::function<void(const QString& command)> effect;

  // Just this entry point triggers the effect. A line sent through capture() or attach() is
  // recorded too, but leaves the disk as it was.
  void runQuietly(const QString& command) override {
    RecordingShell::runQuietly(command);
    if (effect) {
      effect(command);
    }
  }
};

// The operations run in background jobs, as the domain list runs them, and publish their results
// on the main thread.
template <class Operation>
auto inJob(Operation operation) {
  // The job's exception is rethrown here by the future, which is why thrownError() can be wrapped
  // around inJob().
  return runInJobPumpingEvents(std::move(operation));
}

// Starts each test with one unsecured site, "shop", and one unsecured proxy, "api". The member
// order matters: each guard is initialised from the object declared above it, and since members
// are destroyed in reverse, the guards go before the home folder does.
class ValetInteractorTest : public testing::Test {
protected:
  // The files have to be in place before the scan at the end, because the published lists are
  // built from them.
  void SetUp() override {
    home.makeFolder(QStringLiteral("Sites/shop"));
    home.write(QStringLiteral("Sites/shop/composer.json"),
               QStringLiteral(R"({"require": {"php": "^8.0"}})"));
    home.write(QStringLiteral(".config/valet/Nginx/api.test"),
               QStringLiteral("proxy_pass http://127.0.0.1:8080;"));
    home.writeConfiguration(QStringLiteral(R"({"tld": "test", "paths": [")") +
                            home.path(QStringLiteral("Sites")) + QStringLiteral(R"("]})"));
    scan();
  }

  // Publishes the disk's present state again; call it after changing files outside an operation.
  // The two size checks protect the first() calls in shop() and api(). A failed ASSERT leaves just
  // this function: from SetUp() the test body is then skipped, but a test that calls scan() itself
  // runs on.
  void scan() {
    Valet::shared().reloadSites();
    ASSERT_EQ(Valet::shared().sites().size(), 1);
    ASSERT_EQ(Valet::shared().proxies().size(), 1);
  }
  Site shop() const { return Valet::shared().sites().first(); }
  Proxy api() const { return Valet::shared().proxies().first(); }

  // Takes the name without its domain ending: "shop" gives
  // ".config/valet/Certificates/shop.test.key". Whether this file exists decides if the site or
  // proxy is read as secured.
  QString keyFile(const QString& host) const {
    return QStringLiteral(".config/valet/Certificates/") + host + QStringLiteral(".test.key");
  }
  void writeKey(const QString& host) const { home.write(keyFile(host)); }
  void isolateOnDisk(const QString& formula) const {
    home.write(QStringLiteral(".config/valet/Nginx/shop.test"),
               QStringLiteral("# ISOLATED_PHP_VERSION=") + formula + QStringLiteral("\n"));
  }

  SiteTestHome home;
  ValetScanner::Override scannerGuard{std::make_shared<ValetDomainScanner>()};
  // Fixes the prefix that the expected command lines spell out, so they do not depend on the
  // machine: "/opt/homebrew/bin/valet" and "/opt/homebrew/bin/brew".
  Paths::PrefixOverride prefix{Paths::HomebrewDir::opt};
  std::shared_ptr<SimulatedValetShell> shell = std::make_shared<SimulatedValetShell>();
  ActiveShell::Override shellGuard{shell};
  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  ActiveMainMenu::Override menuGuard{menu};
  ValetInteractor interactor;
};

// Covers the operations that do not read a result back from the disk: no effect is set, and none
// of them is expected to throw.
TEST_F(ValetInteractorTest, TheUncheckedOperationsRunTheirCommandLinesWithEachValueAsOneWord) {
  auto site = std::make_shared<const ValetSite>(QStringLiteral("it's mine"), QStringLiteral("test"),
                                                QStringLiteral("/srv/x"), std::nullopt, false);
  auto proxy = std::make_shared<const ValetProxy>(
      QStringLiteral("a;b $(c)"), QStringLiteral("test"), QStringLiteral("http://h:1"), false);
  // Each value must reach the shell as one single-quoted word. A quote inside it closes the word,
  // adds an escaped quote and opens it again, so "it's mine" becomes 'it'\''s mine'. Backticks,
  // semicolons and $(c) need no escape, since the shell leaves them alone between single quotes.
  // Creating a proxy is followed by an nginx restart; removing one is not.
  const struct {
    const char* name;
    std::function<void()> operation;
    QStringList commands;
  } cases[] = {
      {"link",
       [&] { interactor.linkFolder(QStringLiteral("/srv/my site's"), QStringLiteral("my `x`")); },
       {QStringLiteral("cd -- '/srv/my site'\\''s' && /opt/homebrew/bin/valet link 'my `x`' && "
                       "valet links")}},
      {"unlink",
       [&] { interactor.unlinkSite(site); },
       {QStringLiteral("valet unlink 'it'\\''s mine'")}},
      {"proxy",
       [&] {
         interactor.createProxy(QStringLiteral("api"), QStringLiteral("http://127.0.0.1:90"),
                                false);
       },
       {QStringLiteral("/opt/homebrew/bin/valet proxy 'api' 'http://127.0.0.1:90'"), restartNginx}},
      {"secure proxy",
       [&] {
         // The $x must arrive literally; the single quotes keep the shell from expanding it.
         interactor.createProxy(QStringLiteral("api"), QStringLiteral("http://h:1/$x"), true);
       },
       {QStringLiteral("/opt/homebrew/bin/valet proxy 'api' 'http://h:1/$x' --secure"),
        restartNginx}},
      {"unproxy",
       [&] { interactor.removeProxy(proxy); },
       {QStringLiteral("valet unproxy 'a;b $(c)'")}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // New recorders for each case, so that commands() holds that case's lines and no earlier ones.
    // The member and the active override have to change together: the assertions read the member,
    // while the interactor uses whatever is active.
    menu = std::make_shared<RecordingMainMenu>();
    const ActiveMainMenu::Override recording(menu);
    shell = std::make_shared<SimulatedValetShell>();
    const ActiveShell::Override recordingShell(shell);
    inJob(test.operation);
    EXPECT_EQ(shell->commands(), test.commands);
    EXPECT_TRUE(menu->calls().isEmpty());
  }
}

TEST_F(ValetInteractorTest, TogglingHttpsOfASiteReadsTheKeyFileBack) {
  // Every pairing of the state before with whether Valet acts. In {true, false} the site is
  // secured, "unsecure" is run, the key file stays, and the toggle must therefore fail.
  const struct {
    bool securedBefore;
    bool valetDoesIt;
    const char* word;
  } cases[] = {{false, true, "secure"},
               {true, true, "unsecure"},
               {false, false, "secure"},
               {true, false, "unsecure"}};
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.word) + (test.valetDoesIt ? "" : " without effect"));
    // Removes the key an earlier case may have left, so securedBefore alone decides the starting
    // state.
    QFile::remove(home.path(keyFile(QStringLiteral("shop"))));
    if (test.securedBefore) {
      writeKey(QStringLiteral("shop"));
    }
    scan();
    const Site before = shop();
    ASSERT_EQ(before->secured, test.securedBefore);
    const QString command = QStringLiteral("cd -- '") + home.path(QStringLiteral("Sites/shop")) +
                            QStringLiteral("' && sudo /opt/homebrew/bin/valet ") +
                            QLatin1String(test.word) + QStringLiteral(" && exit");
    // Ignores which command came in, which works because a toggle is expected to run a single
    // line. It changes the key file the opposite way from the state before.
    shell->effect = [&](const QString&) {
      if (!test.valetDoesIt) {
        return;
      }
      if (test.securedBefore) {
        QFile::remove(home.path(keyFile(QStringLiteral("shop"))));
      } else {
        writeKey(QStringLiteral("shop"));
      }
    };

    if (test.valetDoesIt) {
      const Site after = inJob([&] { return interactor.toggleSecureSite(before); });
      EXPECT_EQ(after->secured, !test.securedBefore);
      // Compares pointers, so the list must hold the very object that was returned, not an equal
      // copy.
      EXPECT_EQ(shop(), after) << "the changed copy is published";
    } else {
      // The empty error is returned only when nothing was thrown, and by then the test has already
      // been marked as failed.
      const auto error = thrownError<ValetInteractionError>(
          [&] { inJob([&] { return interactor.toggleSecureSite(before); }); },
          ValetInteractionError(QString()));
      EXPECT_EQ(error.command, command);
      EXPECT_EQ(shop()->secured, test.securedBefore) << "the state read back is published";
    }
    EXPECT_EQ(before->secured, test.securedBefore) << "the scanned object never changes";
    // The shell is shared by all four cases and its list keeps growing, so the last entry is the
    // one that belongs to this case.
    EXPECT_EQ(shell->commands().last(), command);
    EXPECT_TRUE(menu->calls().isEmpty());
  }
}

// Two toggles in a row on the same proxy: the first secures it, the second tries to undo that and
// fails.
TEST_F(ValetInteractorTest, TogglingHttpsOfAProxyAddsItAgainAndRestartsNginxOnlyWhenSeen) {
  const QString unproxy = QStringLiteral("/opt/homebrew/bin/valet unproxy 'api'");
  const QString proxy =
      QStringLiteral("/opt/homebrew/bin/valet proxy 'api' 'http://127.0.0.1:8080'");

  // Reacts to the secured form alone. The plain "proxy" line of the second toggle leaves the key
  // where the first one put it.
  shell->effect = [&](const QString& command) {
    if (command.endsWith(QLatin1String("--secure"))) {
      writeKey(QStringLiteral("api"));
    }
  };
  const Proxy secured = inJob([&] { return interactor.toggleSecureProxy(api()); });
  EXPECT_TRUE(secured->secured);
  EXPECT_EQ(api(), secured);
  // The shell gets separate lines, first the removal, then the creation, then the restart once the
  // key has been seen.
  EXPECT_EQ(shell->commands(),
            (QStringList{unproxy, proxy + QStringLiteral(" --secure"), restartNginx}));

  // Valet leaves the key in place: the proxy stays secured, nothing is restarted.
  const auto error = thrownError<ValetInteractionError>(
      [&] { inJob([&] { return interactor.toggleSecureProxy(api()); }); },
      ValetInteractionError(QString()));
  // The error joins the two lines with " && " to describe the whole attempt, though they were run
  // one by one.
  EXPECT_EQ(error.command, unproxy + QStringLiteral(" && ") + proxy);
  // Skips the three lines of the first toggle. What remains has no restart, because the proxy did
  // not reach the state asked for.
  EXPECT_EQ(shell->commands().mid(3), (QStringList{unproxy, proxy}));
  EXPECT_TRUE(api()->secured);
  EXPECT_TRUE(menu->calls().isEmpty());
}

// A proxy is to be served once the domain list shows it, and an engine without a status menu
// restarts nginx as well: what the shell has seen when the operation returns ends with the
// restart.
TEST_F(ValetInteractorTest, ProxyChangesRestartNginxAndWaitForItWithOrWithoutAMenu) {
  const QString proxy =
      QStringLiteral("/opt/homebrew/bin/valet proxy 'api' 'http://127.0.0.1:8080'");
  const auto statusMenu = std::make_shared<RecordingMainMenu>();
  // The expected lines are the same for both menus, which shows that the restart goes through the
  // shell and does not depend on a menu being there.
  const struct {
    const char* name;
    std::shared_ptr<MainMenuProtocol> menu;
  } menus[] = {
      {"a status menu", statusMenu},
      {"no status menu", std::make_shared<DetachedMainMenu>()},
  };
  for (const auto& installed : menus) {
    SCOPED_TRACE(installed.name);
    const ActiveMainMenu::Override menuInstalled(installed.menu);
    // The previous round secured the proxy. Without removing its key and scanning again, this
    // round's toggle would run the plain "proxy" line and not the secured one.
    QFile::remove(home.path(keyFile(QStringLiteral("api"))));
    scan();
    shell = std::make_shared<SimulatedValetShell>();
    const ActiveShell::Override recording(shell);
    shell->effect = [&](const QString& command) {
      if (command.endsWith(QLatin1String("--secure"))) {
        writeKey(QStringLiteral("api"));
      }
    };

    // The list is copied inside the job, right after the call returns. Read after the job instead,
    // it could also contain a restart that was merely started and finished late, and the test
    // would miss that the operation did not wait.
    const QStringList afterCreating = inJob([&] {
      interactor.createProxy(QStringLiteral("mail"), QStringLiteral("http://127.0.0.1:8025"),
                             false);
      return shell->commands();
    });
    EXPECT_EQ(afterCreating, (QStringList{QStringLiteral("/opt/homebrew/bin/valet proxy 'mail' "
                                                         "'http://127.0.0.1:8025'"),
                                          restartNginx}));
    // Drops the two lines of the creation above, leaving those of the toggle. The simulated
    // creation of "mail" writes no file, and api() is still the proxy from the fixture.
    const QStringList afterToggling = inJob([&] {
      interactor.toggleSecureProxy(api());
      return shell->commands().mid(afterCreating.size());
    });
    EXPECT_EQ(afterToggling, (QStringList{QStringLiteral("/opt/homebrew/bin/valet unproxy 'api'"),
                                          proxy + QStringLiteral(" --secure"), restartNginx}));
  }
  EXPECT_TRUE(statusMenu->calls().isEmpty()) << "the menu is not asked to restart";
}

TEST_F(ValetInteractorTest, AProxyThatValetDoesNotAddAgainIsPutBackAsItWas) {
  const QString nginx = QStringLiteral(".config/valet/Nginx/api.test");
  int proxyCommands = 0;
  // The blanks around the words keep the branches apart: " proxy " does not match inside " unproxy
  // ". The counter goes to 1 on the secured attempt, which writes nothing, and to 2 on the repair,
  // which writes the file again.
  shell->effect = [&](const QString& command) {
    if (command.contains(QLatin1String(" unproxy "))) {
      QFile::remove(home.path(nginx));
    } else if (command.contains(QLatin1String(" proxy ")) && ++proxyCommands > 1) {
      // Valet refused the first "proxy" and takes the one that puts the proxy back.
      home.write(nginx, QStringLiteral("proxy_pass http://127.0.0.1:8080;"));
    }
  };
  // Has to exist before the operation starts, so that the messages logged on the way are captured.
  CapturedLog log;
  const auto error = thrownError<ValetInteractionError>(
      [&] { inJob([&] { return interactor.toggleSecureProxy(api()); }); },
      ValetInteractionError(QString()));
  const QString unproxy = QStringLiteral("/opt/homebrew/bin/valet unproxy 'api'");
  const QString proxy =
      QStringLiteral("/opt/homebrew/bin/valet proxy 'api' 'http://127.0.0.1:8080'");
  // The error names the attempt that failed and leaves out the repair, although the shell saw
  // three lines. The third recreates the proxy without "--secure", as it was before.
  EXPECT_EQ(error.command, unproxy + QStringLiteral(" && ") + proxy + QStringLiteral(" --secure"));
  EXPECT_EQ(shell->commands(), (QStringList{unproxy, proxy + QStringLiteral(" --secure"), proxy}));
  EXPECT_TRUE(QFile::exists(home.path(nginx)));
  EXPECT_FALSE(api()->secured);
  EXPECT_THAT(log.text(), testing::HasSubstr("putting it back as it was"));
  EXPECT_TRUE(menu->calls().isEmpty());

  // Valet takes neither: the proxy is gone, and the log says so.
  proxyCommands = -100;
  // From -100 the two "proxy" commands bring the counter to -98, so the effect's "> 1" does not
  // hold and the file removed by "unproxy" is not written again.
  CapturedLog lost;
  thrownError<ValetInteractionError>(
      [&] { inJob([&] { return interactor.toggleSecureProxy(api()); }); },
      ValetInteractionError(QString()));
  EXPECT_THAT(lost.text(), testing::HasSubstr("could not be put back"));
}

TEST_F(ValetInteractorTest, AProxyTargetValetCannotBeGivenIsRefusedBeforeTheProxyIsRemoved) {
  // Toggling removes the proxy before adding it again, so a target that cannot be passed on has to
  // be found before the first command. The NUL case gives its length, 14, because a conversion
  // without it would stop at the zero byte. The plain long target has 11 + 131072 characters and
  // is too long even before quoting.
  const struct {
    const char* name;
    QString target;
    ValetProxyTargetError::Reason reason;
  } cases[] = {
      {"leading dash", QStringLiteral("--secure"), ValetProxyTargetError::leadingDash},
      {"NUL", QString::fromUtf8("http://h:1/a\0b", 14), ValetProxyTargetError::nul},
      {"longer than an argument", QStringLiteral("http://h:1/") + QString(131072, QLatin1Char('a')),
       ValetProxyTargetError::tooLong},
      // Half an argument as it is, but each quote takes four bytes once quoted: Valet could be
      // told to remove the proxy and never to create it again.
      {"quotes that grow past an argument", QStringLiteral("http://h:1/") + QString(65536, '\''),
       ValetProxyTargetError::tooLong},
      {"an nginx variable", QStringLiteral("http://$host:80"), ValetProxyTargetError::nginxSyntax},
      {"an nginx comment", QStringLiteral("http://a#b:1"), ValetProxyTargetError::nginxSyntax},
      {"an nginx escape", QStringLiteral("http://a\\b:1"), ValetProxyTargetError::nginxSyntax},
      {"half a surrogate pair", QStringLiteral("http://h:1/") + QChar(0xD800),
       ValetProxyTargetError::notUtf8},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Built directly, not scanned, so that the target reaches the interactor exactly as written in
    // the table.
    auto proxy = std::make_shared<ValetProxy>(QStringLiteral("api"), QStringLiteral("test"),
                                              test.target, false);
    // The fallback's reason equals the one expected in the "NUL" case, but that cannot hide a
    // missing exception: thrownError() has already recorded a failure by then.
    const auto error = thrownError<ValetProxyTargetError>(
        [&] { inJob([&] { return interactor.toggleSecureProxy(proxy); }); },
        ValetProxyTargetError(QString(), ValetProxyTargetError::nul));
    EXPECT_EQ(error.reason, test.reason);
    EXPECT_FALSE(error.message().isEmpty());
  }
  // Checked once for all the cases, as they share one shell: not even the "unproxy" line may have
  // been run.
  EXPECT_TRUE(shell->commands().isEmpty());
  // Targets close to the refused ones that must pass. 20000 quotes grow to 80000 bytes, still
  // below the limit, and the four-byte character is a complete surrogate pair, unlike the lone
  // half above.
  for (const QString& target :
       {QStringLiteral("https://127.0.0.1:8443/api"),
        QString::fromUtf8("http://h:1/\xF0\x9F\x98\x80"),
        QStringLiteral("http://h:1/") + QString(20000, '\''),
        QStringLiteral("http://h:1/") + QString(100000, QLatin1Char('a'))}) {
    EXPECT_EQ(ValetProxyTargetError::problemOf(target), std::nullopt);
  }
}

TEST_F(ValetInteractorTest, AFolderThatNamesNoFolderIsRefusedBeforeAnyCommand) {
  // Going to "." stays in the current folder, so Valet would link or secure whatever folder the
  // process happens to run in.
  for (const QString& folder : {QString(), QStringLiteral("."), QStringLiteral("./")}) {
    SCOPED_TRACE(folder.toStdString());
    const auto linking = thrownError<ValetInteractionError>(
        [&] { inJob([&] { interactor.linkFolder(folder, QStringLiteral("here")); }); },
        ValetInteractionError(QString()));
    // The error still carries the command line that was refused, although the shell has not seen
    // it.
    EXPECT_THAT(linking.command.toStdString(), testing::HasSubstr("valet link 'here'"));
    // Published sites are shared and const. The clone can be given another path without changing
    // the one in the list.
    auto site = shop()->clone();
    site->absolutePath = folder;
    const Site blank = site;
    const auto securing = thrownError<ValetInteractionError>(
        [&] { inJob([&] { return interactor.toggleSecureSite(blank); }); },
        ValetInteractionError(QString()));
    EXPECT_THAT(securing.command.toStdString(), testing::HasSubstr("valet secure"));
  }
  EXPECT_TRUE(shell->commands().isEmpty());
}

TEST_F(ValetInteractorTest, IsolatingReadsTheVersionBackFromTheNginxFile) {
  // The leading blank keeps " isolate " from matching inside " unisolate ". The effect writes 8.0
  // whatever was asked for, so the version checked below comes from the file and not from the
  // argument.
  shell->effect = [&](const QString& command) {
    if (command.contains(QLatin1String(" isolate "))) {
      isolateOnDisk(QStringLiteral("php@8.0"));
    } else if (command.contains(QLatin1String(" unisolate "))) {
      QFile::remove(home.valetPath(QStringLiteral("Nginx/shop.test")));
    }
  };
  // The linked 8.1 satisfies "^8.0"; so does the isolated 8.0.
  const Site isolated =
      inJob([&] { return interactor.isolateSite(shop(), QStringLiteral("8.0")); });
  ASSERT_TRUE(isolated->isolatedPhpVersion);
  EXPECT_EQ(isolated->servingPhpVersion(), QStringLiteral("8.0"));
  EXPECT_EQ(isolated->preferredPhpVersion, QStringLiteral("^8.0"));
  EXPECT_TRUE(isolated->isCompatibleWithPreferredPhpVersion);
  EXPECT_EQ(shop(), isolated);

  // Passes the site from the list, which the isolation above has replaced; without its nginx file
  // the site goes back to the linked version.
  const Site unisolated = inJob([&] { return interactor.unisolateSite(shop()); });
  EXPECT_FALSE(unisolated->isolatedPhpVersion);
  EXPECT_EQ(shop(), unisolated);
  EXPECT_EQ(
      shell->commands(),
      (QStringList{QStringLiteral("sudo /opt/homebrew/bin/valet isolate 'php@8.0' --site 'shop'"),
                   QStringLiteral("sudo /opt/homebrew/bin/valet unisolate --site 'shop'")}));
  EXPECT_TRUE(menu->calls().isEmpty());
}

TEST_F(ValetInteractorTest, IsolationThatIsNotTheOneAskedForFails) {
  // An isolation counts as done when the version read back is the one asked for. In "another
  // version" 8.0 is asked for and 7.4 is found: the call throws, yet 7.4 is published, because
  // that is what the disk now says.
  const struct {
    const char* name;
    std::optional<QString> isolatedBefore;  // on the disk before
    std::optional<QString> valetWrites;     // what the isolate command leaves behind
    QString asked;
    QString servingAfter;
  } cases[] = {
      {"nothing changes", std::nullopt, std::nullopt, QStringLiteral("8.0"), QStringLiteral("8.1")},
      {"another version", std::nullopt, QStringLiteral("php@7.4"), QStringLiteral("8.0"),
       QStringLiteral("7.4")},
      // 7.2 is not installed: the lookup fails and the earlier isolation stays.
      {"not installed", QStringLiteral("php@8.0"), QStringLiteral("php@7.2"), QStringLiteral("7.2"),
       QStringLiteral("8.0")},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Clears the marker of the previous case; the scan below then publishes this case's starting
    // state.
    QFile::remove(home.valetPath(QStringLiteral("Nginx/shop.test")));
    if (test.isolatedBefore) {
      isolateOnDisk(*test.isolatedBefore);
    }
    scan();
    shell->effect = [&](const QString&) {
      if (test.valetWrites) {
        isolateOnDisk(*test.valetWrites);
      }
    };
    const auto error = thrownError<ValetInteractionError>(
        [&] { inJob([&] { return interactor.isolateSite(shop(), test.asked); }); },
        ValetInteractionError(QString()));
    EXPECT_EQ(error.command, QStringLiteral("sudo /opt/homebrew/bin/valet isolate 'php@") +
                                 test.asked + QStringLiteral("' --site 'shop'"));
    EXPECT_EQ(shop()->servingPhpVersion(), test.servingAfter);
  }

  isolateOnDisk(QStringLiteral("php@8.0"));
  scan();
  shell->effect = nullptr;
  const auto error = thrownError<ValetInteractionError>(
      [&] { inJob([&] { return interactor.unisolateSite(shop()); }); },
      ValetInteractionError(QString()));
  EXPECT_EQ(error.command, QStringLiteral("sudo /opt/homebrew/bin/valet unisolate --site 'shop'"));
  EXPECT_EQ(shop()->servingPhpVersion(), QStringLiteral("8.0"));
}

TEST_F(ValetInteractorTest, NamesValetWouldMisreadAreRefusedBeforeAnyCommandRuns) {
  // "-a/b" breaks two rules and is reported as a leading dash, so the order of the checks shows in
  // the result. The NUL name gives its length, 8, or it would end at "nul" and be a valid name.
  const struct {
    QString value;
    ValetNameError::Reason reason;
  } names[] = {
      {QStringLiteral("-x"), ValetNameError::leadingDash},
      {QStringLiteral("--secure"), ValetNameError::leadingDash},
      {QStringLiteral("-a/b"), ValetNameError::leadingDash},
      {QStringLiteral("a/b"), ValetNameError::slash},
      {QStringLiteral("../../etc"), ValetNameError::slash},
      {QStringLiteral("line\nbreak"), ValetNameError::controlCharacter},
      {QStringLiteral("tab\there"), ValetNameError::controlCharacter},
      {QString::fromUtf8("nul\0here", 8), ValetNameError::controlCharacter},
      {QStringLiteral("del\x7f"), ValetNameError::controlCharacter},
      {QStringLiteral("c1\u0085"), ValetNameError::controlCharacter},
      // Half of a surrogate pair reaches Valet as "?x", which may name another site.
      {QString(QChar(0xD800)) + QLatin1Char('x'), ValetNameError::notUtf8},
      {QLatin1Char('x') + QString(QChar(0xDC00)), ValetNameError::notUtf8},
  };
  for (const auto& name : names) {
    SCOPED_TRACE(name.value.toStdString());
    const auto site = std::make_shared<const ValetSite>(
        name.value, QStringLiteral("test"), QStringLiteral("/srv/x"), std::nullopt, false);
    const auto proxy = std::make_shared<const ValetProxy>(name.value, QStringLiteral("test"),
                                                          QStringLiteral("http://h:1"), false);
    // Each name goes through all seven operations that put a name on the command line. Toggling
    // HTTPS of a site is left out: its line changes to the site's folder and does not contain the
    // name.
    const std::function<void()> operations[] = {
        [&] { interactor.linkFolder(QStringLiteral("/srv/x"), name.value); },
        [&] { interactor.unlinkSite(site); },
        [&] { interactor.createProxy(name.value, QStringLiteral("http://h:1"), true); },
        [&] { interactor.removeProxy(proxy); },
        [&] { interactor.toggleSecureProxy(proxy); },
        [&] { interactor.isolateSite(site, QStringLiteral("8.1")); },
        [&] { interactor.unisolateSite(site); },
    };
    for (const auto& operation : operations) {
      // The fallback has an empty value, so a missing exception also shows up in the comparison of
      // the values below.
      const auto error = thrownError<ValetNameError>(
          [&] { inJob(operation); }, ValetNameError(QString(), ValetNameError::slash));
      EXPECT_EQ(error.value, name.value);
      EXPECT_EQ(error.reason, name.reason);
      EXPECT_THAT(error.message().toStdString(), testing::HasSubstr("cannot be given to Valet"));
    }
  }
  EXPECT_TRUE(shell->commands().isEmpty());
  EXPECT_TRUE(menu->calls().isEmpty());
}

// Puts the fake scanner in place of the one that reads the disk. The shell and menu recorders are
// there to prove that they stay unused.
class DemonstrationInteractorTest : public testing::Test {
protected:
  SiteTestHome home;
  std::shared_ptr<FakeDomainScanner> scanner = std::make_shared<FakeDomainScanner>();
  ValetScanner::Override scannerGuard{scanner};
  std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
  ActiveShell::Override shellGuard{shell};
  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  ActiveMainMenu::Override menuGuard{menu};
  FakeValetInteractor interactor{0};

  // Searches the scanner's own list and returns null for an unknown name, which is how the test
  // checks that a site is gone.
  Site site(const QString& name) const {
    for (const auto& entry : scanner->sites()) {
      if (entry->name == name) {
        return entry;
      }
    }
    return nullptr;
  }
};

// Runs as one chain: the operations replace list entries with changed copies, so each step works
// on the object the step before returned.
TEST_F(DemonstrationInteractorTest, ChangesTheDemonstrationListsAndRunsNothing) {
  Valet::shared().reloadSites();
  inJob([&] { interactor.linkFolder(QStringLiteral("~/Code/new"), QStringLiteral("new")); });
  const Site added = site(QStringLiteral("new"));
  ASSERT_TRUE(added);
  EXPECT_EQ(added->absolutePath, QStringLiteral("~/Code/new"));
  EXPECT_EQ(added->getListableKind(), QStringLiteral("linked"));
  EXPECT_FALSE(added->secured);
  EXPECT_EQ(added->driver, QStringLiteral("Laravel (^9.0)"));
  EXPECT_EQ(added->preferredPhpVersion, QStringLiteral("^8.1"));
  inJob([&] { interactor.unlinkSite(added); });
  EXPECT_FALSE(site(QStringLiteral("new")));

  const Site laravel = site(QStringLiteral("laravel"));
  const Site unsecured = inJob([&] { return interactor.toggleSecureSite(laravel); });
  EXPECT_FALSE(unsecured->secured);
  EXPECT_EQ(site(QStringLiteral("laravel")), unsecured);
  EXPECT_TRUE(Valet::shared().sites().contains(unsecured));

  // The site asks for ^8.1, which 7.4 does not satisfy, so the compatibility flag has to be worked
  // out again for the isolated version.
  const Site isolated =
      inJob([&] { return interactor.isolateSite(unsecured, QStringLiteral("7.4")); });
  EXPECT_EQ(isolated->servingPhpVersion(), QStringLiteral("7.4"));
  EXPECT_FALSE(isolated->isCompatibleWithPreferredPhpVersion) << "^8.1 on 7.4";
  // Unlike ValetInteractor, this one does not throw for a version that is not installed: it
  // returns a site without isolation, and the earlier 7.4 is gone too.
  const Site notInstalled =
      inJob([&] { return interactor.isolateSite(isolated, QStringLiteral("5.6")); });
  EXPECT_FALSE(notInstalled->isolatedPhpVersion);
  const Site back = inJob([&] { return interactor.unisolateSite(notInstalled); });
  EXPECT_FALSE(back->isolatedPhpVersion);
  EXPECT_TRUE(back->isCompatibleWithPreferredPhpVersion) << "^8.1 on the linked 8.1.13";

  // ValetInteractor refuses this name for its leading dash. Here no command line is built, and the
  // name is taken as it is.
  inJob(
      [&] { interactor.createProxy(QStringLiteral("-odd/"), QStringLiteral("http://h:2"), true); });
  // Stops the test before last() is used on a list without the new entry. The demonstration list
  // starts with one proxy, and the removal at the end brings it back to one.
  ASSERT_EQ(scanner->proxies().size(), 2);
  const Proxy proxy = scanner->proxies().last();
  EXPECT_EQ(proxy->domain, QStringLiteral("-odd/"));
  EXPECT_FALSE(proxy->secured) << "the secure argument is not used";
  const Proxy secured = inJob([&] { return interactor.toggleSecureProxy(proxy); });
  EXPECT_TRUE(secured->secured);
  EXPECT_EQ(scanner->proxies().last(), secured);
  inJob([&] { interactor.removeProxy(secured); });
  EXPECT_EQ(scanner->proxies().size(), 1);

  EXPECT_TRUE(shell->commands().isEmpty());
  EXPECT_TRUE(menu->calls().isEmpty());
}

TEST_F(DemonstrationInteractorTest, ComesWithTheDemonstrationSites) {
  // Installing the demonstration scanner also replaces the shared interactor; this guard limits
  // that change to the test.
  const ValetInteractor::Override restore(std::make_shared<ValetInteractor>());
  {
    // Without a value the guard removes the variable, so the result does not depend on the
    // environment the tests are started from. The block ends its lifetime before the next guard
    // sets the variable.
    const ScopedEnvironmentVariable unset("CORVANE_MARKETING_MODE");
    EXPECT_FALSE(Valet::installMarketingModeScanner());
    EXPECT_FALSE(std::dynamic_pointer_cast<FakeValetInteractor>(ValetInteractor::shared()));
  }
  const ScopedEnvironmentVariable set("CORVANE_MARKETING_MODE", QByteArray("1"));
  ASSERT_TRUE(Valet::installMarketingModeScanner());
  EXPECT_TRUE(std::dynamic_pointer_cast<FakeValetInteractor>(ValetInteractor::shared()));
}

}  // namespace
