/*
 * Checks the fake Homebrew prefix that the end-to-end tests rely on, so that a failure there can
 * be told from a failure of the program. Commands run through the real shell or as real processes,
 * and the results are compared with the sandbox's own view of links, service states and recorded
 * calls. The fixture lays the prefix out anew before each test, with PHP 8.2 linked, so the tests
 * do not depend on one another. The last test covers which state folders the sandbox agrees to
 * adopt.
 */
#include "end_to_end_test.h"
#include "real_php.h"

#include "base/paths.h"
#include "base/process/active_shell.h"
#include "base/process/real_command.h"
#include "base/process/shell_quote.h"
#include "homebrew/run_brew.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gmock/gmock.h>

#include <filesystem>
#include <thread>
#include <vector>

using testing::HasSubstr;

namespace {

using RealPhp::iniGet;

// Expectations are used here because an assertion cannot leave a function that returns a value.
// Output that is not an array fails the test and gives an empty array, and a parse error also
// prints both output streams.
QJsonArray jsonArray(const ShellOutput& output) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(output.out.toUtf8(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError)
      << output.out.toStdString() << output.err.toStdString();
  EXPECT_TRUE(document.isArray());
  return document.array();
}

QJsonObject serviceNamed(const QJsonArray& services, const QString& name) {
  for (const auto& service : services) {
    if (service.toObject().value(QStringLiteral("name")).toString() == name) {
      return service.toObject();
    }
  }
  // The empty object returned next reads as not running, which would satisfy an expectation of
  // false, so the missing service is reported as a failure of its own.
  ADD_FAILURE() << "no service " << name.toStdString();
  return {};
}

// The link's own text, as Homebrew writes it (relative into the Cellar).
QString linkText(const QString& name) {
  const auto path = (Paths::binPath() + QLatin1Char('/') + name).toStdString();
  // QFile::symLinkTarget() would give an absolute path, while the test needs the relative text
  // stored in the link. read_symlink() throws when the path is not a link.
  return QString::fromStdString(std::filesystem::read_symlink(path).string());
}

class FakeHomebrewTest : public EndToEndTest {};

TEST_F(FakeHomebrewTest, AWorkingFolderInTheHomeIsLeftBeforeTheNextResetEmptiesIt) {
  ASSERT_TRUE(QDir::setCurrent(FakeHomebrew::home()));
  // The fixture does this after each test and the reset before the next; both are called here by
  // hand to have the whole sequence within one test.
  EXPECT_TRUE(FakeHomebrew::returnToStartFolder());
  FakeHomebrew::reset();
  // A shell started in a folder that was removed complains before it runs anything.
  const ShellOutput output = ActiveShell::shared()->capture(QStringLiteral("true"));
  EXPECT_EQ(output.err, QString());
  EXPECT_NE(QDir::currentPath(), FakeHomebrew::home());
}

TEST_F(FakeHomebrewTest, brewAnswersPackageInformationAndTapsThroughTheRealShell) {
  const auto shell = ActiveShell::shared();
  const QJsonArray packages =
      jsonArray(shell->capture(Paths::brew() + QStringLiteral(" info php --json")));
  ASSERT_FALSE(packages.isEmpty());
  const QJsonObject php = packages.first().toObject();
  EXPECT_EQ(php.value(QStringLiteral("aliases")).toArray(), QJsonArray{QStringLiteral("php@8.3")});
  EXPECT_EQ(php.value(QStringLiteral("installed"))
                .toArray()
                .first()
                .toObject()
                .value(QStringLiteral("version")),
            QStringLiteral("8.3.4"));

  FakeHomebrew::setTaps({QStringLiteral("homebrew/services"), QStringLiteral("quellmoor/php")});
  // Through the PATH, as the diagnostics run it: the prefix's bin folder comes first.
  EXPECT_EQ(shell->capture(QStringLiteral("brew tap")).out,
            QStringLiteral("homebrew/services\nquellmoor/php\n"));

  const ShellOutput untapped = shell->capture(QStringLiteral("brew info quellmoor/php/php --json"));
  EXPECT_TRUE(untapped.out.isEmpty());
  EXPECT_THAT(untapped.err.toStdString(), HasSubstr("brew tap quellmoor/php"));

  // The log keeps the order of the calls and names the program without its folder: the first call
  // used the full path of brew and still reads "brew info php --json". Setting the taps leaves no
  // record.
  EXPECT_EQ(FakeHomebrew::callTexts(),
            (QStringList{QStringLiteral("brew info php --json"), QStringLiteral("brew tap"),
                         QStringLiteral("brew info quellmoor/php/php --json")}));
}

TEST_F(FakeHomebrewTest, callLogKeepsEveryArgumentExactlyAsItArrived) {
  // Each argument would change under careless quoting: it could be split, be run as a command, end
  // the command early, look like an option or, for the empty one, vanish.
  const QStringList hostile = {QStringLiteral("a b"),
                               QStringLiteral("it's"),
                               QStringLiteral("$(touch /tmp/x)"),
                               QStringLiteral("one;two"),
                               QStringLiteral("line\nbreak"),
                               QStringLiteral("-x"),
                               QString()};
  QStringList words;
  for (const auto& argument : hostile) {
    words << shellQuote(argument);
  }
  ActiveShell::shared()->capture(QStringLiteral("sudo valet ") + words.join(QLatin1Char(' ')));

  // The arguments are compared as a list, because a text joined with spaces could not tell "a b"
  // from two arguments "a" and "b".
  const FakeHomebrew::Call expected{true, QStringLiteral("valet"), hostile};
  EXPECT_EQ(FakeHomebrew::calls(), QList<FakeHomebrew::Call>{expected});
  // The file would exist if the shell had run the command substitution instead of passing its text
  // on.
  EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/x")));
}

TEST_F(FakeHomebrewTest, runBrewUnlinksAndLinksTheBinLinks) {
  // The steps start from the state the reset leaves behind. The memory limit tells which version's
  // PHP answers: -1 belongs to 8.2 and 256M to 8.1.
  ASSERT_EQ(FakeHomebrew::linkedVersion(), QStringLiteral("8.2"));
  EXPECT_EQ(iniGet(QStringLiteral("memory_limit")), QStringLiteral("-1"));

  runBrew(QStringLiteral("unlink php@8.2"));
  EXPECT_EQ(FakeHomebrew::linkedVersion(), std::nullopt);
  for (const auto& name :
       {QStringLiteral("php"), QStringLiteral("php-config"), QStringLiteral("php-cgi")}) {
    EXPECT_FALSE(QFile::exists(Paths::binPath() + QLatin1Char('/') + name)) << name.toStdString();
  }
  // Unlinking must remove PHP's links and leave the other programs in the same folder alone.
  EXPECT_TRUE(QFile::exists(Paths::brew()));

  runBrew(QStringLiteral("link php@8.1 --overwrite --force"));
  EXPECT_EQ(FakeHomebrew::linkedVersion(), QStringLiteral("8.1"));
  // The relative target leads from the bin folder up to the Cellar and names both the formula and
  // its full version.
  EXPECT_EQ(linkText(QStringLiteral("php-config")),
            QStringLiteral("../Cellar/php@8.1/8.1.27/bin/php-config"));
  EXPECT_EQ(RealCommand().execute(Paths::phpConfig(), {QStringLiteral("--version")}, true),
            QStringLiteral("8.1.27"));
  EXPECT_EQ(iniGet(QStringLiteral("memory_limit")), QStringLiteral("256M"));

  // Running php and php-config leaves no records, so just the two brew calls are expected.
  EXPECT_EQ(FakeHomebrew::callTexts(),
            (QStringList{QStringLiteral("brew unlink php@8.2"),
                         QStringLiteral("brew link php@8.1 --overwrite --force")}));
}

TEST_F(FakeHomebrewTest, linkAndUnlinkKeepHomebrewsRules) {
  struct Case {
    const char* command;
    std::optional<QString> linkedAfterwards;
  };
  const Case cases[] = {
      {"link php@8.1", QStringLiteral("8.2")},              // versioned formulae are keg-only
      {"link php@8.1 --force", QStringLiteral("8.2")},      // the links of 8.2 are in the way
      {"link php --overwrite", QStringLiteral("8.3")},      // the plain formula is not keg-only
      {"link php@8.3 --overwrite", QStringLiteral("8.3")},  // the alias names the plain formula
      {"unlink php@8.1", QStringLiteral("8.2")},            // leaves other kegs' links alone
      {"link php@7.4 --overwrite --force", QStringLiteral("8.2")},  // not installed
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.command);
    // Two of the cases leave 8.3 linked, so the starting point is restored before each command.
    FakeHomebrew::linkVersion(QStringLiteral("8.2"));
    runBrew(QString::fromLatin1(test.command));
    EXPECT_EQ(FakeHomebrew::linkedVersion(), test.linkedAfterwards);
  }
}

// The flag true runs brew with sudo, and a service's state is kept apart for root and for the
// user. The PHP services are changed as root and mailpit as the user, so each must show up as
// running on one side and not on the other.
TEST_F(FakeHomebrewTest, servicesKeepTheirStatePerDomainAndSudoIsMarked) {
  runBrew(QStringLiteral("services stop php@8.2"), true);
  runBrew(QStringLiteral("services start php@8.1"), true);
  runBrew(QStringLiteral("services start mailpit"));

  // The calls are read before the queries below, which would add records of their own. The size is
  // asserted because the entries are then read by index.
  const QList<FakeHomebrew::Call> calls = FakeHomebrew::calls();
  ASSERT_EQ(calls.size(), 3);
  EXPECT_EQ(calls[0], (FakeHomebrew::Call{true,
                                          QStringLiteral("brew"),
                                          {QStringLiteral("services"), QStringLiteral("stop"),
                                           QStringLiteral("php@8.2")}}));
  EXPECT_TRUE(calls[1].sudo);
  EXPECT_EQ(calls[2].text(), QStringLiteral("brew services start mailpit"));
  EXPECT_EQ(FakeHomebrew::serviceStatus(QStringLiteral("php@8.2"), true), QStringLiteral("none"));
  EXPECT_EQ(FakeHomebrew::serviceStatus(QStringLiteral("mailpit"), false),
            QStringLiteral("started"));

  const auto shell = ActiveShell::shared();
  const QJsonArray asRoot =
      jsonArray(shell->capture(QStringLiteral("sudo brew services info --all --json")));
  const QJsonArray asUser =
      jsonArray(shell->capture(QStringLiteral("brew services info --all --json")));
  // Both sides list the same number of services, and what differs is their state. A service that
  // runs for the other side is therefore still listed, as not running.
  EXPECT_EQ(asRoot.size(), asUser.size());
  const QJsonObject rootPhp = serviceNamed(asRoot, QStringLiteral("php@8.1"));
  EXPECT_TRUE(rootPhp.value(QStringLiteral("running")).toBool());
  EXPECT_EQ(rootPhp.value(QStringLiteral("user")), QStringLiteral("root"));
  EXPECT_FALSE(
      serviceNamed(asRoot, QStringLiteral("php@8.2")).value(QStringLiteral("running")).toBool());
  EXPECT_FALSE(
      serviceNamed(asRoot, QStringLiteral("mailpit")).value(QStringLiteral("running")).toBool());
  EXPECT_TRUE(
      serviceNamed(asUser, QStringLiteral("mailpit")).value(QStringLiteral("running")).toBool());
  EXPECT_FALSE(
      serviceNamed(asUser, QStringLiteral("php@8.1")).value(QStringLiteral("running")).toBool());

  // Setting the status directly needs no brew call and gives a state that the commands in this
  // test do not produce.
  FakeHomebrew::setServiceStatus(QStringLiteral("nginx"), true, QStringLiteral("error"));
  const QJsonArray nginx =
      jsonArray(shell->capture(QStringLiteral("sudo brew services info nginx --json")));
  // Asking for one service by name still answers with an array, which then holds one entry.
  ASSERT_EQ(nginx.size(), 1);
  EXPECT_EQ(nginx.first().toObject().value(QStringLiteral("status")), QStringLiteral("error"));
  EXPECT_FALSE(nginx.first().toObject().value(QStringLiteral("running")).toBool());

  // A restart also brings a service out of the error state.
  runBrew(QStringLiteral("services restart nginx"), true);
  EXPECT_EQ(FakeHomebrew::serviceStatus(QStringLiteral("nginx"), true), QStringLiteral("started"));
}

TEST_F(FakeHomebrewTest, callsAtTheSameTimeLoseNeitherLogRecordsNorStateChanges) {
  // The version switch stops every version at once.
  const QStringList formulae = {QStringLiteral("php@8.0"), QStringLiteral("php@8.1"),
                                QStringLiteral("php"),     QStringLiteral("nginx"),
                                QStringLiteral("dnsmasq"), QStringLiteral("mailpit")};
  QStringList expected;
  std::vector<std::thread> threads;
  for (const auto& formula : formulae) {
    expected << QStringLiteral("sudo brew services restart ") + formula;
    // The lambda takes a copy of the formula, so the thread does not depend on the loop variable.
    threads.emplace_back(
        [formula] { runBrew(QStringLiteral("services restart ") + formula, true); });
  }
  // The log and the states are read only after the last command has ended.
  for (auto& thread : threads) {
    thread.join();
  }
  QStringList texts = FakeHomebrew::callTexts();
  // The order in which the threads reach the log is open, so both lists are sorted and just their
  // content is compared.
  texts.sort();
  expected.sort();
  EXPECT_EQ(texts, expected);
  // The log alone would not show a lost state: two calls that read the same old state could both
  // be recorded while the later write drops the other's change.
  for (const auto& formula : formulae) {
    EXPECT_EQ(FakeHomebrew::serviceStatus(formula, true), QStringLiteral("started"))
        << formula.toStdString();
  }
}

TEST_F(FakeHomebrewTest, eachVersionsPhpReadsItsOwnConfiguration) {
  // php-cgi has no option for code on the command line, so the same question is put to it through
  // a script file.
  const QString script = FakeHomebrew::home() + QStringLiteral("/limit.php");
  QFile file(script);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<?php echo ini_get('memory_limit');");
  // Closing writes the buffered text out, so that PHP finds the complete script.
  file.close();

  for (const auto& version : FakeHomebrew::versions()) {
    SCOPED_TRACE(version.majorMinor.toStdString());
    // The programs below are reached through the links in the bin folder, so linking a version
    // decides which one answers.
    FakeHomebrew::linkVersion(version.majorMinor);
    EXPECT_EQ(RealCommand().execute(Paths::phpConfig(), {QStringLiteral("--version")}, true),
              version.full);
    EXPECT_EQ(iniGet(QStringLiteral("memory_limit")), version.memoryLimit);
    EXPECT_EQ(RealPhp::run({QStringLiteral("-r"), QStringLiteral("echo php_ini_loaded_file();")}),
              FakeHomebrew::iniPath(version.majorMinor));
    const QString scanned =
        RealPhp::run({QStringLiteral("-r"), QStringLiteral("echo php_ini_scanned_files();")});
    // PHP lists the scanned files in one text separated by commas, so three parts mean three ini
    // files in this version's own folder.
    EXPECT_EQ(scanned.split(QLatin1Char(',')).size(), 3) << scanned.toStdString();
    EXPECT_THAT(
        scanned.toStdString(),
        HasSubstr(FakeHomebrew::confDPath(version.majorMinor, QStringLiteral("ext-calendar.ini"))
                      .toStdString()));
    const QString cgi = Paths::binPath() + QStringLiteral("/php-cgi");
    // The option -q keeps the HTTP headers out of the output, which leaves the bare limit to
    // compare.
    EXPECT_EQ(RealCommand().execute(cgi, {QStringLiteral("-q"), script}, false),
              version.memoryLimit);
  }
}

TEST_F(FakeHomebrewTest, phpListsCalendarUnlessItsIniDisablesIt) {
  const QString ini =
      FakeHomebrew::confDPath(QStringLiteral("8.2"), QStringLiteral("ext-calendar.ini"));
  // The extension is loaded at first, so its absence after the edit can only come from the changed
  // line.
  EXPECT_TRUE(RealPhp::modules().contains(QStringLiteral("calendar")));

  // The line is found by how it begins and replaced as a whole; the semicolon turns it into a
  // comment for PHP.
  FakeHomebrew::setIniLine(ini, QStringLiteral("extension="),
                           QStringLiteral("; extension=\"calendar.so\""));
  EXPECT_FALSE(RealPhp::modules().contains(QStringLiteral("calendar")));

  // The line now begins with the semicolon written above, so the search text has to include it.
  FakeHomebrew::setIniLine(ini, QStringLiteral("; extension="),
                           QStringLiteral("extension=\"calendar.so\""));
  EXPECT_TRUE(RealPhp::modules().contains(QStringLiteral("calendar")));
}

TEST_F(FakeHomebrewTest, xdebugLoadsWhenItsIniEnablesIt) {
  if (!FakeHomebrew::xdebugInstalled()) {
    GTEST_SKIP() << "Debian's Xdebug for PHP 8.2 (package php8.2-xdebug) is not installed";
  }
  const QString ini =
      FakeHomebrew::confDPath(QStringLiteral("8.2"), QStringLiteral("ext-xdebug.ini"));
  // Xdebug is installed but its line is commented out at first. A setting of an extension that is
  // not loaded reads as empty.
  EXPECT_FALSE(RealPhp::modules().contains(QStringLiteral("xdebug")));
  EXPECT_EQ(iniGet(QStringLiteral("xdebug.mode")), QString());

  // Xdebug hooks into the engine itself, so it is loaded with zend_extension, unlike calendar,
  // which uses extension.
  FakeHomebrew::setIniLine(ini, QStringLiteral("; zend_extension="),
                           QStringLiteral("zend_extension=\"xdebug.so\""));
  EXPECT_TRUE(RealPhp::modules().contains(QStringLiteral("xdebug")));
  EXPECT_EQ(iniGet(QStringLiteral("xdebug.mode")), QStringLiteral("debug,develop"));
  // Nothing but the value on standard output, so the limits still read cleanly.
  EXPECT_EQ(iniGet(QStringLiteral("memory_limit")), QStringLiteral("-1"));
}

TEST_F(FakeHomebrewTest, valetAnswersItsVersionFromComposersFolder) {
  const ShellOutput output =
      ActiveShell::shared()->capture(Paths::valet() + QStringLiteral(" --version"));
  EXPECT_EQ(output.out, QStringLiteral("Laravel Valet 4.5.0\n"));
  // The program in the prefix is a link into Composer's folder in the fake home. symLinkTarget()
  // resolves it to an absolute path, so the comparison holds however the link is written.
  EXPECT_EQ(QFile::symLinkTarget(Paths::valet()),
            FakeHomebrew::home() + QStringLiteral("/.composer/vendor/laravel/valet/valet"));
  EXPECT_EQ(FakeHomebrew::callTexts(), QStringList{QStringLiteral("valet --version")});
}

}  // namespace

namespace {

// The demonstration's tool empties the prefix path and the home of the state folder it is given,
// so it must refuse any state folder whose prefix is not what is mounted over the prefix path.
TEST_F(FakeHomebrewTest, TheDemonstrationAdoptsOnlyAStateFolderMountedOverThePrefix) {
  // The first candidate looks right, as it has a folder named prefix, but that folder is an
  // ordinary one with nothing mounted from it.
  const QString state = FakeHomebrew::home() + QStringLiteral("/state");
  ASSERT_TRUE(QDir().mkpath(state + QStringLiteral("/prefix")));
  const QString notMounted = state;
  const QString linkedToThePrefix = FakeHomebrew::home() + QStringLiteral("/linked");
  ASSERT_TRUE(QDir().mkpath(linkedToThePrefix));
  // The second candidate's prefix is a link to the real one. Following it would lead to the right
  // place, and it must be refused all the same.
  ASSERT_TRUE(QFile::link(FakeHomebrew::prefix(), linkedToThePrefix + QStringLiteral("/prefix")));
  const QString missing = FakeHomebrew::home() + QStringLiteral("/missing");

  for (const QString& folder : {notMounted, linkedToThePrefix, missing}) {
    SCOPED_TRACE(folder.toStdString());
    const auto refused = FakeHomebrew::adoptSandbox(folder);
    // The reason is asserted before it is read; a folder that was accepted would return none.
    ASSERT_TRUE(refused.has_value());
    EXPECT_THAT(refused->toStdString(), HasSubstr("is not"));
  }
  // A refusal must leave the sandbox as it was: the home has not moved to one of the candidates.
  EXPECT_EQ(FakeHomebrew::home(), QStringLiteral("/tmp/home"));
  // The check must not create the folder it was asked about either.
  EXPECT_FALSE(QFile::exists(missing));
}

}  // namespace
