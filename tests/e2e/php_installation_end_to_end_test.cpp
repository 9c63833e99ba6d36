/*
 * Reads PHP installations out of the fake Homebrew prefix and compares the result with what the
 * prefix holds or what a real PHP reports. PhpEnv finds the alias, the versions and their
 * compatibility with Valet, while constructing an ActivePhpInstallation takes a snapshot of the
 * linked version, its limits and its ini files. A later change in the prefix therefore needs a new
 * object. The detection also starts background jobs that write into the prefix, so a test that
 * detects versions waits for them before the prefix is reset. Settings go to memory.
 */
#include "end_to_end_test.h"
#include "real_php.h"

#include "base/settings/active_user_defaults.h"
#include "base/settings/in_memory_user_defaults.h"
#include "base/settings/preferences.h"
#include "base/text/version_number.h"
#include "homebrew/run_brew.h"
#include "php/active_php_installation.h"
#include "php/php_configuration_file.h"
#include "php/php_env.h"
#include "valet/valet.h"

#include <QFile>

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <thread>

using testing::HasSubstr;

namespace {

using namespace std::chrono_literals;

// Keeps the order of iniFiles(), which the test on scanning order relies on.
QStringList pathsOf(const ActivePhpInstallation& installation) {
  QStringList paths;
  for (const auto& file : installation.iniFiles()) {
    paths << file->filePath();
  }
  return paths;
}

// The scripts that the detection has written in jobs of its own, and the links to them.
bool helpersOfAllVersionsAreInPlace() {
  for (const auto& version : FakeHomebrew::versions()) {
    // "8.2" becomes "82", which gives the script and link name cv82. A link that does not exist
    // has an empty target, so it fails the check as well.
    const QString digits = QString(version.majorMinor).remove(QLatin1Char('.'));
    if (!QFile::exists(FakeHomebrew::home() + QStringLiteral("/.config/corvane/bin/cv") + digits) ||
        !QFile::symLinkTarget(FakeHomebrew::prefix() + QStringLiteral("/bin/cv") + digits)
             .endsWith(QStringLiteral("/cv") + digits)) {
      return false;
    }
  }
  return true;
}

// Blocks the thread without running events, which suits work done in other threads or processes.
// The condition is tried before the deadline, so one that already holds returns at once.
bool waitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class PhpInstallationEndToEndTest : public EndToEndTest {
protected:
  std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
  // Declared after the defaults it installs, since members are initialised in this order.
  ActiveUserDefaults::Override defaultsGuard{defaults};
};

TEST_F(PhpInstallationEndToEndTest, detectsTheInstalledVersionsForEachValetMajorAndTheLinkedOne) {
  struct Case {
    const char* valet;
    QStringList available;
    QStringList incompatible;
  };
  // Valet 2 does not serve 8.3, yet the plain php formula's version counts as available.
  const Case cases[] = {
      {"4.5.0", {"8.3", "8.2", "8.1", "8.0"}, {}},
      {"2.16.2", {"8.3", "8.2", "8.1", "8.0"}, {"8.3"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.valet);
    // Without the scripts and links of the case before, each link marks the end of its job.
    FakeHomebrew::reset();
    Valet valet;
    valet.setVersion(*VersionNumber::parse(QString::fromLatin1(test.valet),
                                           VersionNumber::MatchType::versionOnly));
    PhpEnv environment;
    // The alias is settled before the detection, so the plain formula's version is known by then.
    environment.determinePhpAlias();
    environment.detectPhpVersions(valet);

    EXPECT_EQ(environment.availablePhpVersions(), test.available);
    EXPECT_EQ(environment.incompatiblePhpVersions(), test.incompatible);
    const PhpEnv::Installations installations = environment.cachedPhpInstallations();
    // The cache also holds versions Valet cannot serve: under 2.16.2, 8.3 is listed as
    // incompatible and still has an entry.
    EXPECT_EQ(installations.size(), FakeHomebrew::versions().size());
    for (const auto& version : FakeHomebrew::versions()) {
      // value() gives an empty pointer for a missing key, so the test stops here before the next
      // line dereferences it.
      ASSERT_TRUE(installations.value(version.majorMinor)) << version.majorMinor.toStdString();
      EXPECT_EQ(installations.value(version.majorMinor)->versionNumber.text(), version.full);
    }

    const auto linked = environment.currentInstall();
    ASSERT_TRUE(linked && linked->version());
    EXPECT_FALSE(linked->hasErrorState());
    EXPECT_EQ(linked->version()->text(),
              FakeHomebrew::version(FakeHomebrew::initiallyLinkedVersion()).full);
    // The detection leaves each version's script to a job of its own, which ends with "ln".
    EXPECT_TRUE(waitFor(helpersOfAllVersionsAreInPlace));
    // Child processes of the jobs must be gone before the next round resets the prefix under them.
    EXPECT_TRUE(FakeHomebrew::waitForChildrenToEnd(60s));
  }
}

TEST_F(PhpInstallationEndToEndTest, homebrewJsonThatDoesNotFitIsReportedAndTheDetectionGoesOn) {
  struct Case {
    const char* name;
    QByteArray json;
    const char* warning;
  };
  const Case cases[] = {
      {"not an array", "{\"error\":\"No available formula\"}\n",
       "[W] Homebrew's package information could not be decoded"},
      {"aliases missing", "[{\"name\":\"php\",\"full_name\":\"php\",\"installed\":[]}]\n",
       "[W] Homebrew's package information could not be decoded"},
      {"aliases of the wrong type",
       "[{\"name\":\"php\",\"full_name\":\"php\",\"aliases\":\"php@8.3\",\"installed\":[]}]\n",
       "[W] Homebrew's package information could not be decoded"},
      {"an alias that is no version",
       "[{\"name\":\"php\",\"full_name\":\"php\",\"aliases\":[\"php@8.3/../x\"],"
       "\"installed\":[]}]\n",
       "[W] The alias 'php@8.3/../x' of the `php` formula is not a major.minor version"},
  };
  Valet valet;
  valet.setVersion(
      *VersionNumber::parse(QStringLiteral("4.5.0"), VersionNumber::MatchType::versionOnly));
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The reset comes before the broken JSON is put in place, so each case starts from a fresh
    // prefix and differs only in this answer.
    FakeHomebrew::reset();
    FakeHomebrew::setPackageInfo(QStringLiteral("php"), test.json);
    PhpEnv environment;
    // Only the alias lookup is captured, so a warning logged by the later detection cannot satisfy
    // the check.
    testing::internal::CaptureStdout();
    environment.determinePhpAlias();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_THAT(log, HasSubstr(test.warning));
    EXPECT_EQ(environment.phpAliasVersion(), std::nullopt);

    environment.detectPhpVersions(valet);
    EXPECT_EQ(environment.availablePhpVersions(),
              (QStringList{"8.3", "8.2", "8.1", "8.0"}));  // 8.3 through its php@8.3 link
    EXPECT_TRUE(waitFor(helpersOfAllVersionsAreInPlace));
    EXPECT_TRUE(FakeHomebrew::waitForChildrenToEnd(60s));
  }
}

TEST_F(PhpInstallationEndToEndTest, aSwitchIsValidatedAgainstTheNewlyLinkedVersion) {
  PhpEnv environment;
  runBrew(QStringLiteral("unlink php@8.2"));
  runBrew(QStringLiteral("link php@8.0 --overwrite --force"));
  EXPECT_FALSE(environment.validateSwitch(QStringLiteral("8.0")));  // not read again yet

  // Relinking alone changes nothing in the environment; the new reading has to be handed over
  // before the validation can succeed.
  environment.setCurrentInstall(std::make_shared<const ActivePhpInstallation>());
  EXPECT_EQ(environment.currentInstall()->version()->text(), QStringLiteral("8.0.30"));
  EXPECT_TRUE(environment.validateSwitch(QStringLiteral("8.0")));
  // The successful validation also leaves the version in the preferences, where the next start can
  // find it.
  EXPECT_EQ(defaults->stringForKey(PreferenceKey::lastGlobalPhpVersion), QStringLiteral("8.0"));

  FakeHomebrew::unlinkAll();
  // With nothing linked, construction does not fail: the object carries an error state, no version
  // and an empty file list.
  const ActivePhpInstallation unlinked;
  EXPECT_TRUE(unlinked.hasErrorState());
  EXPECT_EQ(unlinked.version(), std::nullopt);
  EXPECT_TRUE(unlinked.iniFiles().isEmpty());
}

TEST_F(PhpInstallationEndToEndTest, limitsAreReadThroughRealPhpInEveryForm) {
  struct Case {
    const char* version;
    const char* memoryLimit;  // as written in php.ini; nothing keeps the prefix's own
    ActivePhpInstallation::Limits shown;
  };
  // A null limit keeps the prefix's own value; for 8.2 that is -1, shown as ∞. A plain byte count
  // gets a B, and 2147483648 is one more than a signed 32-bit integer can hold. A fraction (1.5G)
  // or a small unit letter (128m) shows the warning sign.
  const Case cases[] = {
      {"8.2", nullptr, {"∞", "2MB", "8MB"}},
      {"8.1", nullptr, {"256MB", "2MB", "8MB"}},
      {"8.0", nullptr, {"1GB", "2MB", "8MB"}},
      {"8.3", "2147483648", {"2147483648B", "2MB", "8MB"}},
      {"8.3", "1.5G", {"⚠️", "2MB", "8MB"}},
      {"8.3", "128m", {"⚠️", "2MB", "8MB"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.version) + " " + (test.memoryLimit ? test.memoryLimit : ""));
    const QString version = QString::fromLatin1(test.version);
    // The prefix is not reset between rounds; the three 8.3 rows each overwrite the memory_limit
    // line of the row before.
    FakeHomebrew::linkVersion(version);
    if (test.memoryLimit) {
      FakeHomebrew::setIniLine(
          FakeHomebrew::iniPath(version), QStringLiteral("memory_limit"),
          QStringLiteral("memory_limit = ") + QString::fromLatin1(test.memoryLimit));
    }
    // Built after the link and the edit, because the limits are read during construction.
    const ActivePhpInstallation installation;
    EXPECT_FALSE(installation.hasErrorState());
    EXPECT_EQ(installation.limits(), test.shown);
  }
}

TEST_F(PhpInstallationEndToEndTest, scannedIniFilesComeInPhpsOwnOrderAfterPhpIni) {
  // PHP sorts by byte value: digits, then capitals, then small letters; written in another order
  // so that the folder's own order is not the answer by chance.
  for (const char* name : {"ext-zz.ini", "Zend.ini", "99-last.ini", "00-first.ini"}) {
    // For Zend.ini this writes "; Zend.ini" and "probe.Zend.ini = 1", a key unique to the file, by
    // which it can be recognised later.
    FakeHomebrew::writeBytes(FakeHomebrew::confDPath(QStringLiteral("8.2"), QLatin1String(name)),
                             QByteArray("; ") + name + "\nprobe." + name + " = 1\n");
  }
  const ActivePhpInstallation installation;

  // php.ini leads, followed by the four new files merged with the three the prefix already has:
  // '0' and '9' sort before 'Z', and 'Z' before 'e'.
  QStringList expected{FakeHomebrew::iniPath(QStringLiteral("8.2"))};
  for (const char* name : {"00-first.ini", "99-last.ini", "Zend.ini", "ext-calendar.ini",
                           "ext-opcache.ini", "ext-xdebug.ini", "ext-zz.ini"}) {
    expected << FakeHomebrew::confDPath(QStringLiteral("8.2"), QLatin1String(name));
  }
  EXPECT_EQ(pathsOf(installation), expected);
  QString reported =
      RealPhp::run({QStringLiteral("-r"), QStringLiteral("echo php_ini_scanned_files();")});
  // PHP separates the names with a comma and a newline. Without the newlines a split at the commas
  // gives bare paths, and mid(1) drops php.ini, which PHP does not count as scanned.
  reported.remove(QLatin1Char('\n'));
  EXPECT_EQ(reported.split(QLatin1Char(','), Qt::SkipEmptyParts), expected.mid(1));

  // The size is asserted because the lines below index into the list.
  ASSERT_EQ(installation.iniFiles().size(), expected.size());
  EXPECT_EQ(installation.iniFiles().first()->get(QStringLiteral("memory_limit"))->value,
            QStringLiteral("-1"));
  // Index 3 is Zend.ini, after php.ini, 00-first.ini and 99-last.ini.
  EXPECT_TRUE(installation.iniFiles()[3]->has(QStringLiteral("probe.Zend.ini")));
}

TEST_F(PhpInstallationEndToEndTest, anIniFileThatIsNotUtf8IsLeftOutWithAWarningAndLeftAlone) {
  const QString phpIni = FakeHomebrew::iniPath(QStringLiteral("8.2"));
  const QString calendarIni =
      FakeHomebrew::confDPath(QStringLiteral("8.2"), QStringLiteral("ext-calendar.ini"));
  // Latin-1, as an old editor saves it: PHP itself reads it all the same.
  const QByteArray latin1Ini = FakeHomebrew::readBytes(phpIni) + "; caf\xe9 cr\xe8me\n";
  const QByteArray latin1Calendar = "[calendar]\n; \xa9 1999\nextension=\"calendar.so\"\n";
  FakeHomebrew::writeBytes(phpIni, latin1Ini);
  FakeHomebrew::writeBytes(calendarIni, latin1Calendar);

  // The files are read during construction, so the capture has to surround the declaration.
  testing::internal::CaptureStdout();
  const ActivePhpInstallation installation;
  const std::string log = testing::internal::GetCapturedStdout();

  EXPECT_THAT(log, HasSubstr("[W] Could not read the PHP configuration file at: `" +
                             phpIni.toStdString() + "`"));
  EXPECT_THAT(log, HasSubstr("[W] Could not read the PHP configuration file at: `" +
                             calendarIni.toStdString() + "`"));
  EXPECT_FALSE(pathsOf(installation).contains(phpIni));
  EXPECT_FALSE(pathsOf(installation).contains(calendarIni));
  EXPECT_EQ(pathsOf(installation).size(), 2);  // opcache and xdebug
  // The limits come from PHP itself and not from the parsed files, so they are right even though
  // php.ini was left out.
  EXPECT_EQ(installation.limits(), (ActivePhpInstallation::Limits{"∞", "2MB", "8MB"}));
  // Byte equality shows that reading did not write the files back in another encoding.
  EXPECT_EQ(FakeHomebrew::readBytes(phpIni), latin1Ini);
  EXPECT_EQ(FakeHomebrew::readBytes(calendarIni), latin1Calendar);
}

}  // namespace
