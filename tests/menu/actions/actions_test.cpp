/*
 * Runs the menu's service and reveal actions against recording doubles and compares the exact
 * command lines and reveal requests, in order, for both Homebrew prefixes. The prefix override
 * decides which brew path and configuration folder the actions use, while the formulae passed in
 * decide the service names and whether sudo is put in front. Nothing is started or opened, since
 * the doubles only take down what they were asked to do.
 */
#include "menu/actions/actions.h"

#include "base/alerts/active_alert_presenter.h"
#include "base/files/active_file_opener.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "base/text/localization.h"
#include "platform/homebrew_permission_error.h"
#include "support/pump_events.h"
#include "support/recording_alert_presenter.h"
#include "support/recording_shell.h"
#include "support/scoped_environment_variable.h"

#include "menu/recording_doubles.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

namespace {

using namespace menu_views;

// Pairs a prefix setting with the brew path expected under it, so that each loop below covers both
// installations with the same checks.
struct Prefix {
  Paths::HomebrewDir dir;
  QString brew;
};

const Prefix prefixes[] = {
    {Paths::HomebrewDir::opt, QStringLiteral("/opt/homebrew/bin/brew")},
    {Paths::HomebrewDir::usr, QStringLiteral("/usr/local/bin/brew")},
};

class ActionsTest : public testing::Test {
protected:
  std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
  // Initialised from the member above it, so the two must stay in this order. It holds on to the
  // shell that existed at construction; giving the shell member a new value later does not change
  // it.
  ActiveShell::Override shellGuard{shell};
};

TEST_F(ActionsTest, ServiceCommandsNameTheirFormulaeWithSudoWhereElevated) {
  const struct {
    const char* name;
    ValetFormulae formulae;
    const char* php;
    const char* nginx;
  } setups[] = {
      {"the alias formula and nginx", {HomebrewFormula("php", true), "nginx"}, "'php'", "'nginx'"},
      {"a versioned formula and nginx-full",
       {HomebrewFormula("php@8.1", true), "nginx-full"},
       "'php@8.1'",
       "'nginx-full'"},
  };
  for (const Prefix& prefix : prefixes) {
    const Paths::PrefixOverride guard(prefix.dir);
    for (const auto& setup : setups) {
      SCOPED_TRACE(prefix.brew.toStdString() + ", " + setup.name);
      // Each combination starts with an empty command list. The local guard is needed because the
      // fixture's guard still refers to the first shell; it hides the member of the same name.
      shell = std::make_shared<RecordingShell>();
      const ActiveShell::Override shellGuard(shell);
      // The start of each expected line, for example "sudo /opt/homebrew/bin/brew services ", to
      // which "restart 'nginx'" is added.
      const QString sudo = QStringLiteral("sudo ") + prefix.brew + QStringLiteral(" services ");
      const QString php = QString::fromUtf8(setup.php);
      const QString nginx = QString::fromUtf8(setup.nginx);

      Actions::restartNginx(setup.formulae);
      Actions::restartPhpFpm(setup.formulae);
      Actions::restartDnsmasq();
      Actions::stopValetServices(setup.formulae);
      // The first three lines come from one restart each. The last three all come from
      // stopValetServices, which has to stop PHP, then nginx, then dnsmasq.
      EXPECT_EQ(shell->commands(), (QStringList{
                                       sudo + QStringLiteral("restart ") + nginx,
                                       sudo + QStringLiteral("restart ") + php,
                                       sudo + QStringLiteral("restart 'dnsmasq'"),
                                       sudo + QStringLiteral("stop ") + php,
                                       sudo + QStringLiteral("stop ") + nginx,
                                       sudo + QStringLiteral("stop 'dnsmasq'"),
                                   }));
    }
  }
  // A formula that is not elevated runs without sudo.
  shell = std::make_shared<RecordingShell>();
  // The shell was replaced once more, so it has to be made active before the last restart or that
  // command would be missing from its list.
  const ActiveShell::Override plain(shell);
  const Paths::PrefixOverride opt(Paths::HomebrewDir::opt);
  Actions::restartPhpFpm({HomebrewFormula("php@8.3", false), "nginx"});
  EXPECT_EQ(shell->commands(),
            QStringList{QStringLiteral("/opt/homebrew/bin/brew services restart 'php@8.3'")});
}

TEST(RevealTest, ConfigurationFoldersAreRevealedUnderEitherPrefix) {
  const auto opener = std::make_shared<RecordingFileOpener>();
  const ActiveFileOpener::Override guard(opener);
  // One opener serves both rounds, so its list holds three requests for the first prefix followed
  // by three for the second.
  for (const Prefix& prefix : prefixes) {
    const Paths::PrefixOverride prefixGuard(prefix.dir);
    Actions::revealPhpConfigFolder();
    Actions::revealPhpIni(QStringLiteral("8.1"));
    Actions::revealPhpIni(QStringLiteral("5.6"));  // whether or not it exists
  }
  EXPECT_EQ(opener->calls(), (QStringList{
                                 "reveal /opt/homebrew/etc/php/",
                                 "reveal /opt/homebrew/etc/php/8.1/php.ini",
                                 "reveal /opt/homebrew/etc/php/5.6/php.ini",
                                 "reveal /usr/local/etc/php/",
                                 "reveal /usr/local/etc/php/8.1/php.ini",
                                 "reveal /usr/local/etc/php/5.6/php.ini",
                             }));
}

}  // namespace
