/*
 * Runs the restart and stop commands against a recording shell and compares the command lines it
 * collected with the expected ones. Each case pairs a callable, which is not run until its own
 * shell is active, with the full list it must leave behind, so a missing, extra or reordered
 * command fails.
 */
#include "homebrew/valet_service_commands.h"

#include "base/paths.h"
#include "base/process/active_shell.h"
#include "support/recording_shell.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each sequence in the order its services must go: dnsmasq before PHP-FPM before nginx on the
// way up, the reverse on the way down, and each formula as one quoted word.
TEST(ValetServiceCommandsTest, RestartAndStopTheServicesInTheirOrderWithTheFormulaeGiven) {
  // Pins the Homebrew folder, so the /opt/homebrew paths below hold on whatever machine runs the
  // test.
  const Paths::PrefixOverride prefix(Paths::HomebrewDir::opt);
  const QString sudo = QStringLiteral("sudo /opt/homebrew/bin/brew services ");
  const QString plain = QStringLiteral("/opt/homebrew/bin/brew services ");
  const ValetFormulae full{HomebrewFormula(QStringLiteral("php@8.1"), true),
                           QStringLiteral("nginx-full")};
  // The formula's flag decides about sudo for PHP alone: dnsmasq and nginx keep it in both sets.
  const ValetFormulae unelevated{HomebrewFormula(QStringLiteral("php"), false),
                                 QStringLiteral("nginx")};
  const struct {
    const char* name;
    std::function<void()> commands;
    QStringList expected;
  } cases[] = {
      {"restart all, nginx-full",
       [&] { ValetServiceCommands::restartValetServices(full); },
       {sudo + "restart 'dnsmasq'", sudo + "restart 'php@8.1'", sudo + "restart 'nginx-full'"}},
      {"restart all, a PHP without sudo",
       [&] { ValetServiceCommands::restartValetServices(unelevated); },
       {sudo + "restart 'dnsmasq'", plain + "restart 'php'", sudo + "restart 'nginx'"}},
      {"stop all, nginx-full",
       [&] { ValetServiceCommands::stopValetServices(full); },
       {sudo + "stop 'php@8.1'", sudo + "stop 'nginx-full'", sudo + "stop 'dnsmasq'"}},
      {"nginx alone",
       [&] { ValetServiceCommands::restartNginx(full); },
       {sudo + "restart 'nginx-full'"}},
      {"PHP-FPM alone",
       [&] { ValetServiceCommands::restartPhpFpm(unelevated.php); },
       {plain + "restart 'php'"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // A new shell for each case, since the whole recorded list is compared and earlier commands
    // would still be in it.
    const auto shell = std::make_shared<RecordingShell>();
    const ActiveShell::Override guard(shell);
    test.commands();
    EXPECT_EQ(shell->commands(), test.expected);
  }
}

}  // namespace
