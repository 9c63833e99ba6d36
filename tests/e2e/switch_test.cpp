/*
 * Performs a complete PHP version switch inside the test process, with the fake Homebrew answering
 * the commands and recording them. The environment is detected first, as a running application
 * would do it, and handed to InternalSwitcher on a background job. The test then compares the
 * recorded commands and what they left behind: links, pool files, service states and the stored
 * preference. Preferences go to an in-memory store for the length of a test.
 */
#include "end_to_end_test.h"

#include "base/jobs/jobs.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "base/process/real_command.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/in_memory_user_defaults.h"
#include "base/settings/preferences.h"
#include "php/active_php_installation.h"
#include "php/internal_switcher.h"
#include "php/php_env.h"
#include "valet/valet.h"

#include <QFile>

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>

using testing::UnorderedElementsAreArray;

namespace {

QString socketFolder() {
  return FakeHomebrew::home() + QStringLiteral("/.config/valet");
}

QString linkTarget(const QString& path) {
  // Returns the target as stored in the link, so the target need not exist. A path that is not a
  // link makes read_symlink throw.
  return QString::fromStdString(std::filesystem::read_symlink(path.toStdString()).string());
}

// The environment of a running application: Valet's version from the fake valet, the alias
// from the fake's package information, the installed versions from the prefix's opt folder.
SwitchEnvironment detectedEnvironment(PhpEnv& php, Valet& valet) {
  const auto shell = ActiveShell::shared();
  // The version has to be set before the features are evaluated, and those before hasFeature() is
  // asked below.
  valet.setVersion(
      VersionNumber::make(shell->capture(Paths::valet() + QStringLiteral(" --version")).out));
  valet.evaluateFeatureSupport();
  php.determinePhpAlias();
  const QStringList listing =
      shell->capture(QStringLiteral("ls ") + Paths::optPath() + QStringLiteral(" | grep php@"))
          .out.split(QLatin1Char('\n'));
  // The isolated versions stay empty here; the test fills them in itself.
  return {PhpEnv::sortedNewestFirst(php.extractPhpVersions(listing, true, false)),
          php.phpAliasVersion(),
          valet.hasFeature(Valet::FeatureFlag::isolatedSites),
          {}};
}

class SwitchTest : public EndToEndTest {
protected:
  // Declared before the guard because members are initialized in this order and the guard takes
  // this pointer.
  std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
  ActiveUserDefaults::Override defaultsGuard{defaults};
};

TEST_F(SwitchTest, switchesFrom82To81KeepingTheIsolatedSitesVersionRunning) {
  ASSERT_EQ(FakeHomebrew::linkedVersion(), QStringLiteral("8.2"));
  // Valet's socket points at the version linked before.
  std::filesystem::create_directories(socketFolder().toStdString());
  std::filesystem::create_symlink((socketFolder() + QStringLiteral("/valet82.sock")).toStdString(),
                                  (socketFolder() + QStringLiteral("/valet.sock")).toStdString());
  PhpEnv php;
  Valet valet;
  SwitchEnvironment environment = detectedEnvironment(php, valet);
  ASSERT_EQ(environment.availableVersions,
            (QStringList{QStringLiteral("8.3"), QStringLiteral("8.2"), QStringLiteral("8.1"),
                         QStringLiteral("8.0")}));
  ASSERT_EQ(environment.aliasVersion, QStringLiteral("8.3"));
  ASSERT_TRUE(environment.valetSupportsIsolation);
  environment.isolatedVersions = {QStringLiteral("8.0")};
  // Detection ran commands of its own. Clearing them makes index 0 the first command of the
  // switch.
  FakeHomebrew::clearCalls();

  // The job holds a reference to the local environment, so get() must wait for it to finish before
  // the test goes on.
  Jobs::run([&environment] {
    InternalSwitcher(environment).performSwitch(QStringLiteral("8.1"));
  }).get();

  // Four formulae with two commands each give eight entries; plain php stands for 8.3, the alias
  // version.
  QStringList stops;
  for (const QString& formula : {QStringLiteral("php"), QStringLiteral("php@8.2"),
                                 QStringLiteral("php@8.1"), QStringLiteral("php@8.0")}) {
    stops << QStringLiteral("brew unlink ") + formula
          << QStringLiteral("sudo brew services stop ") + formula;
  }
  const QStringList calls = FakeHomebrew::callTexts();
  // The first eight commands may come in any order across formulae. This also proves that each is
  // present, which the next loop relies on: indexOf gives -1 for a missing unlink, and that would
  // pass as earlier.
  EXPECT_THAT(calls.mid(0, stops.size()), UnorderedElementsAreArray(stops));
  // Steps by two because each unlink is followed by its stop; a formula must be unlinked before
  // its service is stopped.
  for (qsizetype index = 0; index < stops.size(); index += 2) {
    EXPECT_LT(calls.indexOf(stops[index]), calls.indexOf(stops[index + 1]))
        << stops[index].toStdString();
  }
  // From the ninth command on the order is strict: link the new version, start it, start the
  // isolated 8.0, and restart nginx last.
  EXPECT_EQ(calls.mid(stops.size()),
            (QStringList{QStringLiteral("brew link php@8.1 --overwrite --force"),
                         QStringLiteral("sudo brew services start php@8.1"),
                         QStringLiteral("sudo brew services start php@8.0"),
                         QStringLiteral("sudo brew services restart nginx")}));
  EXPECT_EQ(linkTarget(socketFolder() + QStringLiteral("/valet.sock")),
            socketFolder() + QStringLiteral("/valet81.sock"));
  // Pools are checked for every version, including those left stopped, while only 8.1 and the
  // isolated 8.0 may be running.
  for (const auto& version : FakeHomebrew::versions()) {
    SCOPED_TRACE(version.majorMinor.toStdString());
    const QString pool = FakeHomebrew::etcPath(version.majorMinor) + QStringLiteral("/php-fpm.d/");
    EXPECT_FALSE(QFile::exists(pool + QStringLiteral("www.conf")));
    EXPECT_TRUE(QFile::exists(pool + QStringLiteral("www.conf.disabled-by-corvane")));
    EXPECT_TRUE(QFile::exists(pool + QStringLiteral("valet-fpm.conf")));
    const bool running =
        version.majorMinor == QLatin1String("8.1") || version.majorMinor == QLatin1String("8.0");
    EXPECT_EQ(FakeHomebrew::serviceStatus(version.formula, true),
              running ? QStringLiteral("started") : QStringLiteral("none"));
  }

  // Runs php-config through its linked path, so the answer shows that the link really leads to
  // 8.1.
  EXPECT_EQ(RealCommand().execute(Paths::phpConfig(), {QStringLiteral("--version")}, true),
            QStringLiteral("8.1.27"));
  // The installation is read anew after the switch, since validateSwitch() is asked about the
  // current one below.
  php.setCurrentInstall(std::make_shared<const ActivePhpInstallation>());
  ASSERT_TRUE(php.currentInstall()->version());
  EXPECT_EQ(php.currentInstall()->version()->shortText(), QStringLiteral("8.1"));
  EXPECT_TRUE(php.validateSwitch(QStringLiteral("8.1")));
  EXPECT_EQ(defaults->storedValues().value(PreferenceKey::lastGlobalPhpVersion),
            QStringLiteral("8.1"));
  // The opposite case: the version switched away from must be rejected, so a validation that
  // accepts everything would fail.
  EXPECT_FALSE(php.validateSwitch(QStringLiteral("8.2")));
}

}  // namespace
