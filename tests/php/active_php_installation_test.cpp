/*
 * Tests how the linked PHP installation is read through external commands and configuration files,
 * which the environment replaces with prepared answers. Constructing the object asks php-config
 * for the version; if that answer is usable, the limits and the list of scanned ini files follow,
 * otherwise nothing more is run. Answers and files must therefore be in place before construction.
 * The check of the PHP-FPM set-up is different: it looks at the file system when it is called. The
 * last test links an installation to the shared PHP environment and follows it to the formula
 * name.
 */
#include "php/active_php_installation.h"
#include "base/alerts/active_alert_presenter.h"
#include "base/log.h"
#include "base/text/localization.h"
#include "homebrew/homebrew.h"
#include "homebrew/homebrew_formula.h"
#include "php/php_configuration_file.h"
#include "php/php_env.h"
#include "php/php_test_environment.h"
#include "support/pump_events.h"
#include "support/recording_alert_presenter.h"
#include "support/version_printers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Keeps the order of iniFiles(), which the tests compare as well as the contents.
QStringList pathsOf(const ActivePhpInstallation& installation) {
  QStringList paths;
  for (const auto& file : installation.iniFiles()) {
    paths << file->filePath();
  }
  return paths;
}

class ActivePhpInstallationTest : public testing::Test {
protected:
  PhpTestEnvironment env;
};

TEST_F(ActivePhpInstallationTest, VersionAndErrorStateComeFromPhpConfig) {
  // Version and error state are separate results. "Warning" with a capital or "Error" marks the
  // installation broken even where a version can still be read, as with 8.1.2 and 8.0.1; an
  // unreadable version is broken too. "8.2" leaves the patch number unset instead of making it 0.
  const struct {
    const char* output;
    std::optional<VersionNumber> version;
    bool broken;
  } cases[] = {
      {"8.2.10\n", VersionNumber{8, 2, 10}, false},
      {"8.2", VersionNumber{8, 2, std::nullopt}, false},
      {"", std::nullopt, true},
      {"PHP Warning:  Module \"xdebug\" is already loaded\n8.1.2", VersionNumber{8, 1, 2}, true},
      {"Fatal Error 8.0.1", VersionNumber{8, 0, 1}, true},
      // Nothing useful can be read from an installation whose version is unknown.
      {"php-config: not quite ready", std::nullopt, true},
      {"warning 8.3.0", VersionNumber{8, 3, 0}, false},  // only "Warning" with a capital counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    env.setLinkedVersion(QString::fromUtf8(c.output));
    // Built anew for each case, after the answer is set, because an existing object would keep the
    // version it has read.
    const ActivePhpInstallation installation;
    EXPECT_EQ(installation.version(), c.version);
    EXPECT_EQ(installation.hasErrorState(), c.broken);
  }
}

TEST_F(ActivePhpInstallationTest, ABrokenInstallationRunsOnlyPhpConfig) {
  // The second output contains a readable version, so the test also shows that the error state
  // alone stops further reading.
  for (const char* output : {"", "Warning: cannot start\n8.1.2", "no version"}) {
    SCOPED_TRACE(output);
    env.setLinkedVersion(QString::fromUtf8(output));
    // Limits, php.ini and the scanned list are all available, so the unknown values below can only
    // mean that they were not asked for.
    env.setLimits(QStringLiteral("128M"), QStringLiteral("2M"), QStringLiteral("8M"));
    env.addFile(QStringLiteral("/usr/local/etc/php/8.1/php.ini"), QStringLiteral("a=b\n"));
    env.command->setCommand(PhpTestEnvironment::scannedFilesCommand(),
                            QStringLiteral("/usr/local/etc/php/8.1/php.ini"));
    // The environment lives through the whole loop and its call list grows, so only calls after
    // this point belong to this case.
    const QStringList before = env.command->calls();

    const ActivePhpInstallation installation;

    EXPECT_TRUE(installation.hasErrorState());
    const QString unknown = QStringLiteral("???");
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(installation.limits(), (ActivePhpInstallation::Limits{unknown, unknown, unknown}));
    EXPECT_TRUE(installation.iniFiles().isEmpty());
    EXPECT_EQ(env.command->calls().mid(before.size()),
              QStringList{PhpTestEnvironment::phpConfigCommand()});
  }
}

TEST_F(ActivePhpInstallationTest, ReadsLimitsAndIniFilesInOrder) {
  env.setLinkedVersion(QStringLiteral("8.2.10\n"));
  // One value of each kind: -1 means no limit and becomes "∞", while the others keep their number
  // and gain a "B".
  env.setLimits(QStringLiteral("-1"), QStringLiteral("256M"), QStringLiteral("1G"));
  env.addFile(QStringLiteral("/usr/local/etc/php/8.2/php.ini"),
              QStringLiteral("memory_limit=-1\n"));
  env.addFile(QStringLiteral("/usr/local/etc/php/8.2/conf.d/b.ini"));
  env.addFile(QStringLiteral("/usr/local/etc/php/8.2/conf.d/a.ini"));
  // b.ini is named before a.ini to show that the reported order is kept and not sorted. Entries
  // are separated by a comma and a line break.
  env.command->setCommand(PhpTestEnvironment::scannedFilesCommand(),
                          QStringLiteral("/usr/local/etc/php/8.2/conf.d/b.ini,\n"
                                         "/usr/local/etc/php/8.2/conf.d/a.ini\n"));

  const ActivePhpInstallation installation;

  EXPECT_FALSE(installation.hasErrorState());
  EXPECT_EQ(installation.limits(),
            (ActivePhpInstallation::Limits{QStringLiteral("∞"), QStringLiteral("256MB"),
                                           QStringLiteral("1GB")}));
  // php.ini is not in the scanned list: its path is built from the version 8.2.10, shortened to
  // 8.2, and it comes first.
  EXPECT_THAT(pathsOf(installation),
              ElementsAre(QStringLiteral("/usr/local/etc/php/8.2/php.ini"),
                          QStringLiteral("/usr/local/etc/php/8.2/conf.d/b.ini"),
                          QStringLiteral("/usr/local/etc/php/8.2/conf.d/a.ini")));
  // The text ends with a line break, so splitting it leaves an empty last line.
  EXPECT_EQ(installation.iniFiles().first()->lines(),
            (QStringList{QStringLiteral("memory_limit=-1"), QString()}));
  // The five processes, each once, in this order.
  EXPECT_EQ(env.command->calls(),
            (QStringList{PhpTestEnvironment::phpConfigCommand(),
                         PhpTestEnvironment::limitCommand(QStringLiteral("memory_limit")),
                         PhpTestEnvironment::limitCommand(QStringLiteral("upload_max_filesize")),
                         PhpTestEnvironment::limitCommand(QStringLiteral("post_max_size")),
                         PhpTestEnvironment::scannedFilesCommand()}));
}

TEST_F(ActivePhpInstallationTest, UnreadableIniFilesAreLoggedAndLeftOut) {
  // No php.ini is added for 8.1, so the main file is the first one that cannot be read.
  env.setLinkedVersion(QStringLiteral("8.1.27"));
  env.setLimits(QStringLiteral("128M"), QStringLiteral("2M"), QStringLiteral("8M"));
  env.files->setHomeDirectory(QStringLiteral("/Users/me"));
  env.addFile(QStringLiteral("/Users/me/php/home.ini"));
  env.addFile(QStringLiteral("/usr/local/etc/php/8.1/conf.d/my~ext.ini"));
  // Covers a file that does not exist, a path under the home folder, a "~" inside a name, and an
  // empty entry from the doubled comma, which must be dropped silently.
  env.command->setCommand(PhpTestEnvironment::scannedFilesCommand(),
                          QStringLiteral("/usr/local/etc/php/8.1/conf.d/gone.ini,\n"
                                         "~/php/home.ini,\n"
                                         "/usr/local/etc/php/8.1/conf.d/my~ext.ini,,\n"));

  Log::shared().setVerbosity(Log::Verbosity::warning);
  // Captured around the constructor alone, since the ini files are read and the warnings written
  // there.
  testing::internal::CaptureStdout();
  const ActivePhpInstallation installation;
  const std::string written = testing::internal::GetCapturedStdout();

  EXPECT_THAT(written, HasSubstr("[W] Could not read the PHP configuration file at: "
                                 "`/usr/local/etc/php/8.1/php.ini`\n"));
  EXPECT_THAT(written, HasSubstr("[W] Could not read the PHP configuration file at: "
                                 "`/usr/local/etc/php/8.1/conf.d/gone.ini`\n"));
  // The limits come from their own commands and not from the ini text, so a missing php.ini does
  // not affect them.
  EXPECT_EQ(installation.limits()->memory_limit, QStringLiteral("128MB"));
  // Only a leading "~" is the home folder; one inside a file name stays.
  EXPECT_THAT(pathsOf(installation),
              ElementsAre(QStringLiteral("/Users/me/php/home.ini"),
                          QStringLiteral("/usr/local/etc/php/8.1/conf.d/my~ext.ini")));
}

TEST_F(ActivePhpInstallationTest, LimitTexts) {
  // Exactly "-1" is unlimited. Digits with at most one capital K, M or G get a "B" added, and the
  // digits may be absent, so "" gives "B" and "M" gives "MB". Anything else, even a trailing space
  // or line break, gives the warning sign.
  const struct {
    const char* output;
    const char* shown;
  } cases[] = {
      {"-1", "∞"},         {"128M", "128MB"},    {"256", "256B"},     {"", "B"},
      {"2K", "2KB"},       {"1G", "1GB"},        {"1.5G", "⚠️"},  {"128m", "⚠️"},
      {"128M ", "⚠️"}, {"128M\n", "⚠️"}, {"-1\n", "⚠️"},  {"-2", "⚠️"},
      {"M", "MB"},         {"128MM", "⚠️"},  {"false", "⚠️"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    // getByteCount() is static and runs just this one command, so no installation has to be built.
    env.command->setCommand(PhpTestEnvironment::limitCommand(QStringLiteral("post_max_size")),
                            QString::fromUtf8(c.output));
    EXPECT_EQ(ActivePhpInstallation::getByteCount(QStringLiteral("post_max_size")),
              QString::fromUtf8(c.shown));
  }
}

TEST_F(ActivePhpInstallationTest, PhpFpmSetUpForValet) {
  const QString fpmConf56 = QStringLiteral("/usr/local/etc/php/5.6/php-fpm.conf");
  const QString catCommand = QStringLiteral("cat ") + fpmConf56;
  // For 5.6 the listen line in php-fpm.conf decides and a pool file does not help, as the second
  // case shows. For 8.1 the existence of valet-fpm.conf decides.
  const struct {
    const char* version;
    const char* catOutput;  // null: the command has no answer
    bool poolFile;
    bool configured;
  } cases[] = {
      {"5.6.40", "listen = /Users/me/.config/valet/valet.sock\n", false, true},
      {"5.6.40", "listen = 127.0.0.1:9000\n", true, false},
      {"8.1.27", nullptr, true, true},
      {"8.1.27", nullptr, false, false},
      {"", nullptr, false, true},  // no version: nothing to complain about
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + (c.poolFile ? " with pool" : " without pool"));
    env.setLinkedVersion(QString::fromUtf8(c.version));
    // Clears the previous case's answer, so that a null catOutput really leaves the command
    // without one.
    env.shell->setExpectations({});
    if (c.catOutput) {
      env.shell->setExpectation(
          catCommand, BatchFakeShellOutput{{FakeShellOutput{0, QString::fromUtf8(c.catOutput)}}});
    }
    // Without this the pool file of the third case would still exist in the fourth, which expects
    // none.
    env.files->setFiles({});
    if (c.poolFile) {
      // The folder uses the first three characters, so "8.1.27" gives "8.1". This fits versions
      // with one-digit major and minor numbers.
      const QString folder =
          QStringLiteral("/usr/local/etc/php/") + QString::fromUtf8(c.version).left(3);
      env.addFile(folder + QStringLiteral("/php-fpm.d/valet-fpm.conf"));
    }
    EXPECT_EQ(ActivePhpInstallation().isPhpFpmConfiguredForValet(), c.configured);
  }
}

TEST_F(ActivePhpInstallationTest, TellsTheUserWhenPhpFpmIsBroken) {
  auto presenter = std::make_shared<RecordingAlertPresenter>();
  const ActiveAlertPresenter::Override presenterGuard(presenter);
  env.setLinkedVersion(QStringLiteral("8.1.27"));
  const ActivePhpInstallation installation;

  // Two rounds on the same object: the alert is shown at each call and not just the first time.
  for (int call = 1; call <= 2; ++call) {
    auto done = installation.alertIfPhpFpmBroken();
    // Events are pumped until the future is ready, because get() alone would block this thread
    // without handling any. After that, get() rethrows an exception from the job.
    ASSERT_TRUE(pumpEventsUntilReady(done));
    done.get();
    ASSERT_EQ(presenter->alerts().size(), static_cast<size_t>(call));
  }
  const BetterAlertContent& alert = presenter->alerts().front();
  EXPECT_EQ(alert.title, localized(QStringLiteral("alert.php_fpm_broken.title")));
  EXPECT_EQ(alert.subtitle, localized(QStringLiteral("alert.php_fpm_broken.info")));
  EXPECT_EQ(alert.description, localized(QStringLiteral("alert.php_fpm_broken.description")));
  EXPECT_EQ(alert.primary.text, localized(QStringLiteral("generic.ok")));
  EXPECT_FALSE(alert.shows(AlertButtonRole::secondary));

  // Added after the installation was built, and the next call finds it: the pool file is looked up
  // at each check.
  env.addFile(QStringLiteral("/usr/local/etc/php/8.1/php-fpm.d/valet-fpm.conf"));
  auto fine = installation.alertIfPhpFpmBroken();
  ASSERT_TRUE(pumpEventsUntilReady(fine));
  // The count stays at the two earlier alerts, so the repaired set-up added none.
  EXPECT_EQ(presenter->alerts().size(), 2u);
}

TEST_F(ActivePhpInstallationTest, FormulaOfTheLinkedVersion) {
  PhpEnv& shared = PhpEnv::shared();
  env.shell->setExpectation(
      QStringLiteral("/usr/local/bin/brew info php --json"),
      BatchFakeShellOutput{{FakeShellOutput{
          0, QStringLiteral(R"([{"name": "php", "full_name": "php", "aliases": ["php@8.3"],
                                 "installed": []}])")}}});
  // Has to run after the answer is set and before the loop, which compares linked versions with
  // this alias.
  shared.determinePhpAlias();
  // 8.3.1 matches the alias and is plain "php", while 8.1.27 needs the versioned name. An unknown
  // version falls back to "php", and so does the fake mode, whatever is linked.
  const struct {
    const char* linked;
    bool fake;
    const char* formula;
  } cases[] = {
      {"8.3.1", false, "php"},
      {"8.1.27", false, "php@8.1"},
      {"", false, "php"},  // no version
      {"8.1.27", true, "php"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.linked) + (c.fake ? " faked" : ""));
    env.setLinkedVersion(QString::fromUtf8(c.linked));
    shared.setCurrentInstall(std::make_shared<const ActivePhpInstallation>());
    Homebrew::fake = c.fake;
    // In fake mode the expected name applies to HomebrewFormula::php() alone, so the
    // installation's own formula is not compared.
    if (!c.fake) {
      EXPECT_EQ(shared.currentInstall()->formula(), QString::fromUtf8(c.formula));
    }
    EXPECT_EQ(HomebrewFormula::php(), HomebrewFormula(QString::fromUtf8(c.formula), true));
    // The flag is static, so it is put back before the next case and for the tests that run later.
    Homebrew::fake = false;
  }
  // Covers the state without an installation, and leaves the shared object without one from this
  // test.
  shared.setCurrentInstall(nullptr);
  EXPECT_EQ(HomebrewFormula::php(), HomebrewFormula(QStringLiteral("php"), true));
}

}  // namespace
