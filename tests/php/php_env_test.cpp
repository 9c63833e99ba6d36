/*
 * Runs PhpEnv against a faked shell, command runner and file system and checks which PHP versions
 * it reports as available or incompatible, which version it takes the plain `php` formula to mean,
 * and when a switch counts as valid. PhpTestEnvironment supplies the doubles, so a test sets the
 * shell answers and files before the call that reads them. Detection also writes script files from
 * background jobs, so a test that detects versions waits for those before it checks or ends. Log
 * verbosity and Homebrew::fake are shared by the whole process and are set back by the tests that
 * change them.
 */
#include "php/php_env.h"
#include "base/log.h"
#include "base/settings/preferences.h"
#include "homebrew/homebrew.h"
#include "php/php_test_environment.h"
#include "support/fixtures.h"
#include "support/pump_events.h"
#include "support/version_printers.h"
#include "valet/valet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <vector>

namespace {

using testing::HasSubstr;
using testing::Not;

// Both strings are the keys under which the fake shell stores its answers, so they have to agree
// with the commands PhpEnv runs.
const QString brewInfo = QStringLiteral("/usr/local/bin/brew info php --json");
const QString listing = QStringLiteral("ls /usr/local/opt | grep php@");

BatchFakeShellOutput answer(const QString& out) {
  return {{FakeShellOutput{0, out}}};
}

QString packageJson(const QString& aliases) {
  return QStringLiteral(R"([{"name": "php", "full_name": "php", "aliases": [%1],
                            "installed": [], "linked_keg": null}])")
      .arg(aliases);
}

// Drops the dot, so 8.1 ends in cv81. The copy is needed because remove() edits the string in
// place and the parameter is const.
QString scriptOf(const QString& version) {
  return TestableFileSystem::defaultHomeDirectory() + QStringLiteral("/.config/corvane/bin/cv") +
         QString(version).remove(QLatin1Char('.'));
}

// Holds the doubles only. Each test makes its own PhpEnv, so no detection result carries over from
// one test to another.
class PhpEnvTest : public testing::Test {
protected:
  // A Valet of the given major version, or one whose version was never read.
  static std::unique_ptr<Valet> valetOfMajor(std::optional<int> major) {
    auto valet = std::make_unique<Valet>();
    if (major) {
      valet->setVersion(VersionNumber{*major, 0, 0});
    }
    return valet;
  }
  // The listing and the php files are set separately, so a formula can be listed without having
  // its php, which is a case of its own below.
  void installFormulae(const QStringList& versionsWithPhp, const QString& listingText) {
    env.shell->setExpectation(listing, answer(listingText));
    for (const QString& version : versionsWithPhp) {
      env.addFile(QStringLiteral("/usr/local/opt/php@") + version + QStringLiteral("/bin/php"));
    }
  }
  // The alias and the plain formula's php are independent too: Homebrew may name 8.3 while
  // /usr/local/opt/php/bin/php does not exist.
  void setAlias(const QString& aliasesJson, bool plainFormulaHasPhp) {
    env.shell->setExpectation(brewInfo, answer(packageJson(aliasesJson)));
    if (plainFormulaHasPhp) {
      env.addFile(QStringLiteral("/usr/local/opt/php/bin/php"));
    }
  }
  // The scripts are written by jobs nobody waits for; the test must not end before they did.
  void awaitScripts(const QStringList& versions) {
    // A failed ASSERT returns from this helper alone; the calling test carries on with its own
    // expectations.
    for (const QString& version : versions) {
      // Waits for the script to be executable and not merely present, so a file that is written
      // but not yet made executable does not end the wait.
      ASSERT_TRUE(pumpEventsUntil([&] { return env.files->isExecutableFile(scriptOf(version)); }))
          << version.toStdString();
    }
  }

  PhpTestEnvironment env;
};

// One round of detection: the first group of fields is what the doubles are told, the last three
// are what must come out. The order in `available` and `incompatible` counts, because both are
// compared as lists.
struct DetectionCase {
  const char* name;
  QString listing;
  QStringList withPhp;
  std::optional<int> valetMajor;
  QString aliases;  // JSON array members; empty: no alias
  bool plainFormulaHasPhp;
  QStringList available;
  // May share versions with `available`: under Valet 2 an 8.3 that the plain formula provides
  // stands in both lists.
  QStringList incompatible;
  QStringList scripts;
};

TEST_F(PhpEnvTest, DetectsInstalledVersions) {
  const QString all = QStringLiteral("php@8.3\nphp@8.2\nphp@8.1\n");
  // In the first case 8.1, 8.1, 8.2 and 5.5 come out as 8.2, 8.1: doubles collapse, the order
  // turns newest first, and 5.5 lands in neither list and gets no script although its php exists.
  // Scripts do not depend on Valet: under Valet 2 the incompatible 8.3 still gets one. They do
  // depend on a versioned formula, so an 8.3 known only through the plain formula gets none.
  const std::vector<DetectionCase> cases = {
      {.name = "duplicates, unknown versions and blank lines",
       .listing = "php@8.1\nphp@8.1\nphp@8.2\nphp@5.5\n\n",
       .withPhp = {"8.1", "8.2", "5.5"},
       .valetMajor = 3,
       .aliases = {},
       .plainFormulaHasPhp = false,
       .available = {"8.2", "8.1"},
       .incompatible = {},
       .scripts = {"8.1", "8.2"}},
      {.name = "a formula without its php",
       .listing = "php@8.0\nphp@8.1\n",
       .withPhp = {"8.1"},
       .valetMajor = 3,
       .aliases = {},
       .plainFormulaHasPhp = false,
       .available = {"8.1"},
       .incompatible = {},
       .scripts = {"8.1"}},
      {.name = "only lines that begin with php@",
       .listing = "xphp@8.1\n php@8.2\nphp@7.4php@8.0\n",
       .withPhp = {"8.1", "8.2", "7.4"},
       .valetMajor = 3,
       .aliases = {},
       .plainFormulaHasPhp = false,
       .available = {"7.4"},
       .incompatible = {},
       .scripts = {"7.4"}},
      {.name = "Valet 2 cannot serve 8.3",
       .listing = all,
       .withPhp = {"8.3", "8.2", "8.1"},
       .valetMajor = 2,
       .aliases = {},
       .plainFormulaHasPhp = false,
       .available = {"8.2", "8.1"},
       .incompatible = {"8.3"},
       .scripts = {"8.3", "8.2", "8.1"}},
      {.name = "the plain formula's 8.3 is usable with Valet 2",
       .listing = all,
       .withPhp = {"8.3", "8.2", "8.1"},
       .valetMajor = 2,
       .aliases = "\"php@8.3\"",
       .plainFormulaHasPhp = true,
       .available = {"8.3", "8.2", "8.1"},
       .incompatible = {"8.3"},
       .scripts = {"8.3", "8.2", "8.1"}},
      {.name = "the plain formula's version needs its php",
       .listing = all,
       .withPhp = {"8.3", "8.2", "8.1"},
       .valetMajor = 2,
       .aliases = "\"php@8.3\"",
       .plainFormulaHasPhp = false,
       .available = {"8.2", "8.1"},
       .incompatible = {"8.3"},
       .scripts = {"8.3", "8.2", "8.1"}},
      {.name = "Valet 5 has no table",
       .listing = all,
       .withPhp = {"8.3", "8.2", "8.1"},
       .valetMajor = 5,
       .aliases = "\"php@8.2\"",
       .plainFormulaHasPhp = true,
       .available = {"8.2"},
       .incompatible = {"8.3", "8.2", "8.1"},
       .scripts = {"8.3", "8.2", "8.1"}},
      {.name = "no Valet version",
       .listing = all,
       .withPhp = {"8.3", "8.2", "8.1"},
       .valetMajor = std::nullopt,
       .aliases = {},
       .plainFormulaHasPhp = false,
       .available = {},
       .incompatible = {"8.3", "8.2", "8.1"},
       .scripts = {"8.3", "8.2", "8.1"}},
      {.name = "the plain formula alone, no script for it",
       .listing = "",
       .withPhp = {},
       .valetMajor = 4,
       .aliases = "\"php@8.3\", \"php@8\"",
       .plainFormulaHasPhp = true,
       .available = {"8.3"},
       .incompatible = {},
       .scripts = {}},
      {.name = "an alias that is no plain version is not used",
       .listing = "php@8.1\n",
       .withPhp = {"8.1"},
       .valetMajor = 3,
       .aliases = "\"php@8.3; touch /tmp/x\"",
       .plainFormulaHasPhp = true,
       .available = {"8.1"},
       .incompatible = {},
       .scripts = {"8.1"}},
      {.name = "an empty listing",
       .listing = "",
       .withPhp = {},
       .valetMajor = 3,
       .aliases = {},
       .plainFormulaHasPhp = false,
       .available = {},
       .incompatible = {},
       .scripts = {}},
  };
  for (const DetectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The environment lives through all the cases. Scripts left by an earlier one would end the
    // wait below too soon and break the check that the other scripts do not exist.
    env.files->setFiles({});
    env.shell->setExpectations({});
    installFormulae(c.withPhp, c.listing);
    PhpEnv phpEnv;
    // The alias has to be known before detection, which uses it to add the plain formula's
    // version. Cases without an alias skip the call, so that PhpEnv has never asked Homebrew.
    if (!c.aliases.isEmpty()) {
      setAlias(c.aliases, c.plainFormulaHasPhp);
      phpEnv.determinePhpAlias();
    }

    // The temporary Valet is gone at the end of this statement, so detection may use it only
    // during the call.
    phpEnv.detectPhpVersions(*valetOfMajor(c.valetMajor));
    awaitScripts(c.scripts);

    EXPECT_EQ(phpEnv.availablePhpVersions(), c.available);
    EXPECT_EQ(phpEnv.incompatiblePhpVersions(), c.incompatible);
    // Equal size plus each expected key present means exactly the expected set, without relying on
    // the order of the keys.
    EXPECT_EQ(QStringList(phpEnv.cachedPhpInstallations().keys()).size(), c.available.size());
    for (const QString& version : c.available) {
      EXPECT_TRUE(phpEnv.cachedPhpInstallations().contains(version)) << version.toStdString();
    }
    // Goes through every version named in the table and not just the expected ones, so a script
    // written for 5.5, or for an 8.0 without its php, is noticed as well.
    for (const char* version : {"8.3", "8.2", "8.1", "8.0", "7.4", "5.5"}) {
      EXPECT_EQ(env.files->fileExists(scriptOf(QString::fromLatin1(version))),
                c.scripts.contains(QString::fromLatin1(version)))
          << version;
    }
  }
}

TEST_F(PhpEnvTest, LogsWhatItDetected) {
  installFormulae({"8.3", "8.1"}, QStringLiteral("php@8.3\nphp@8.1\n"));
  const auto valet = valetOfMajor(2);
  PhpEnv phpEnv;
  // The expected lines are written at info level, so the verbosity goes up for the capture and
  // back to warning afterwards, or later tests in the process would log more than they expect.
  Log::shared().setVerbosity(Log::Verbosity::info);
  testing::internal::CaptureStdout();
  phpEnv.detectPhpVersions(*valet);
  awaitScripts({"8.3", "8.1"});
  const std::string written = testing::internal::GetCapturedStdout();
  Log::shared().setVerbosity(Log::Verbosity::warning);
  EXPECT_THAT(written, HasSubstr("The PHP versions that were detected are: [\"8.1\"]\n"));
  EXPECT_THAT(written, HasSubstr("The PHP versions that were unsupported are: [\"8.3\"]\n"));

  // The php files stay and only the listing becomes empty. The same PhpEnv detects again, so its
  // second result has to replace the first: [] and not ["8.1"]. No script is due, hence no wait.
  env.shell->setExpectation(listing, answer(QString()));
  testing::internal::CaptureStdout();
  Log::shared().setVerbosity(Log::Verbosity::info);
  phpEnv.detectPhpVersions(*valet);
  const std::string empty = testing::internal::GetCapturedStdout();
  Log::shared().setVerbosity(Log::Verbosity::warning);
  EXPECT_THAT(empty, HasSubstr("The PHP versions that were detected are: []\n"));
}

TEST_F(PhpEnvTest, InstallationsReadTheirFullVersion) {
  env.addFile(QStringLiteral("/usr/local/opt/php@8.1/bin/php-config"));
  env.command->setCommand(QStringLiteral("/usr/local/opt/php@8.1/bin/php-config --version"),
                          QStringLiteral("  8.1.27\n"));
  env.addFile(QStringLiteral("/usr/local/opt/php@8.2/bin/php-config"));  // answers nothing
  // The full number comes from php-config, with blanks and line ends trimmed: "  8.1.27\n" gives
  // 8.1.27. Where it is missing or silent, the version asked for stands in and the patch number
  // stays unset, so 8.2 gives 8.2 without a patch.
  const struct {
    const char* version;
    std::optional<VersionNumber> number;
  } cases[] = {
      {"8.1", VersionNumber{8, 1, 27}},
      {"8.2", VersionNumber{8, 2, std::nullopt}},
      {"8.3", VersionNumber{8, 3, std::nullopt}},  // no php-config of its own
      {"eight", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const auto installation = PhpInstallation::make(QString::fromUtf8(c.version));
    // make() returns null exactly for the text that is no version. The ASSERT also guards
    // c.number, which is read below only when there is an installation.
    ASSERT_EQ(installation != nullptr, c.number.has_value());
    if (installation) {
      EXPECT_EQ(installation->versionNumber, *c.number);
    }
  }
}

TEST_F(PhpEnvTest, SortsNewestFirst) {
  // The parts compare as numbers: 8.10 comes before 8.2, where a comparison of text would put 8.2
  // first.
  EXPECT_EQ(PhpEnv::sortedNewestFirst({"7.4", "8.0", "8.10", "8.2"}),
            (QStringList{"8.10", "8.2", "8.0", "7.4"}));
  EXPECT_EQ(PhpEnv::sortedNewestFirst({}), QStringList());
  EXPECT_EQ(PhpEnv::listText({"8.2", "8.1"}), QStringLiteral("[\"8.2\", \"8.1\"]"));
  EXPECT_EQ(PhpEnv::listText({}), QStringLiteral("[]"));
}

TEST_F(PhpEnvTest, AliasVersion) {
  // Only a readable package whose first alias is a plain version gives an alias. Error text, an
  // empty array or php@latest give none, and the call must get through them without failing.
  const struct {
    const char* name;
    QString brewOutput;
    bool fake;
    std::optional<QString> alias;
  } cases[] = {
      {"the first alias", packageJson(QStringLiteral("\"php@8.3\", \"php@8\"")), false, "8.3"},
      {"no alias", packageJson(QString()), false, std::nullopt},
      {"an alias that is no version", packageJson(QStringLiteral("\"php@latest\"")), false,
       std::nullopt},
      {"Homebrew's error text", QStringLiteral("Error: No available formula"), false, std::nullopt},
      {"an empty array", QStringLiteral("[]"), false, std::nullopt},
      {"a faked Homebrew", QStringLiteral("Error"), true, "8.2"},
      {"Homebrew 5.1.9, without installed_as_dependency",
       QString::fromUtf8(readFixture(QStringLiteral("homebrew/php_info_brew_5_1_9.json"))), false,
       "8.4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.shell->setExpectation(brewInfo, answer(c.brewOutput));
    // A faked Homebrew answers 8.2 whatever the shell returns, here the text "Error". The flag is
    // static, so it is cleared at the end of each round; EXPECT rather than ASSERT in between
    // keeps that line reachable.
    Homebrew::fake = c.fake;
    PhpEnv phpEnv;
    phpEnv.determinePhpAlias();
    EXPECT_EQ(phpEnv.phpAliasVersion(), c.alias);
    Homebrew::fake = false;
  }
}

TEST_F(PhpEnvTest, LogsTheAliasOnlyWhenThereIsOne) {
  PhpEnv phpEnv;
  Log::shared().setVerbosity(Log::Verbosity::info);
  env.shell->setExpectation(brewInfo, answer(packageJson(QStringLiteral("\"php@8.3\""))));
  testing::internal::CaptureStdout();
  phpEnv.determinePhpAlias();
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              HasSubstr("[BREW] On your system, the `php` formula means version 8.3!\n"));
  ASSERT_NE(phpEnv.homebrewPackage(), nullptr);

  // The second read goes to the same PhpEnv and must replace the first package. A package without
  // aliases is still kept, which tells "no alias" apart from "never read".
  env.shell->setExpectation(brewInfo, answer(packageJson(QString())));
  testing::internal::CaptureStdout();
  phpEnv.determinePhpAlias();
  EXPECT_THAT(testing::internal::GetCapturedStdout(), Not(HasSubstr("[BREW]")));
  Log::shared().setVerbosity(Log::Verbosity::warning);
  ASSERT_NE(phpEnv.homebrewPackage(), nullptr);
  EXPECT_TRUE(phpEnv.homebrewPackage()->aliases.isEmpty());
}

TEST_F(PhpEnvTest, ValidatesASwitchAgainstTheLinkedVersion) {
  // The switch to 8.1 is compared by major and minor number: 8.1.27 shortens to 8.1 and passes,
  // while 8.10.0 shortens to 8.10 and fails although its text begins with 8.1.
  const struct {
    const char* linked;
    bool valid;
  } cases[] = {
      {"8.1.27", true}, {"8.1", true}, {"8.10.0", false},
      {"8.2.1", false}, {"", false},  // broken, no version
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linked);
    // A valid case stores 8.1 under this key. Without the removal the next invalid case would find
    // that value and fail.
    env.defaults->remove(PreferenceKey::lastGlobalPhpVersion);
    // Has to come before PhpEnv is made, since PhpEnv takes the linked version from these doubles.
    env.setLinkedVersion(QString::fromUtf8(c.linked));
    PhpEnv phpEnv;
    EXPECT_EQ(phpEnv.validateSwitch(QStringLiteral("8.1")), c.valid);
    EXPECT_EQ(env.defaults->storedValues().value(PreferenceKey::lastGlobalPhpVersion),
              c.valid ? QVariant(QStringLiteral("8.1")) : QVariant());
  }
  PhpEnv phpEnv;
  phpEnv.setCurrentInstall(nullptr);
  EXPECT_FALSE(phpEnv.validateSwitch(QStringLiteral("8.1")));
}

// A command runner that holds php-config until the test lets it go.
class HeldCommand : public RecordingCommand {
public:
  // Blocks the thread that asks for php-config; other commands pass straight through to the
  // recording base class.
  QString execute(const QString& path, const QStringList& arguments, bool trimNewlines) override {
    if (path.endsWith(QLatin1String("php-config"))) {
      released.wait();
    }
    return RecordingCommand::execute(path, arguments, trimNewlines);
  }

  // Must stay declared before `released`, which is initialised from its future. A shared future
  // lets any number of calls wait, and once the value is set later calls do not wait at all.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
};

TEST_F(PhpEnvTest, TheBackgroundReadStandsForTheInstallationUntilOneIsSet) {
  auto held = std::make_shared<HeldCommand>();
  held->setCommand(PhpTestEnvironment::phpConfigCommand(), QStringLiteral("8.1.27"));
  // In place before PhpEnv is made, so the background read meets the held command. Being declared
  // first, it is also removed only after phpEnv is destroyed.
  const ActiveCommand::Override heldGuard{held};
  PhpEnv phpEnv{PhpEnv::BackgroundRead{}};  // made while php-config is still held

  // Reads on another thread, because this one has to release php-config: calling currentInstall()
  // here first would wait forever.
  auto reader = std::async(std::launch::async, [&phpEnv] { return phpEnv.currentInstall(); });
  EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
      << "a reader waits for the read";
  held->release.set_value();
  const auto installation = reader.get();
  ASSERT_NE(installation, nullptr);
  ASSERT_TRUE(installation->version().has_value());
  EXPECT_EQ(installation->version()->shortText(), QStringLiteral("8.1"));
  EXPECT_EQ(phpEnv.currentInstall(), installation) << "one read, not one per reader";
  EXPECT_EQ(held->calls().count(PhpTestEnvironment::phpConfigCommand()), 1);

  // Null is a valid setting, "no PHP linked", and must not make PhpEnv fall back to the result of
  // its read.
  phpEnv.setCurrentInstall(nullptr);
  EXPECT_EQ(phpEnv.currentInstall(), nullptr) << "what is set replaces the read, a null as well";
}

}  // namespace
