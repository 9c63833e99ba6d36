#pragma once

#include "base/alerts/active_alert_presenter.h"
#include "base/doubles/testable_command.h"
#include "base/doubles/testable_file_system.h"
#include "base/doubles/testable_shell.h"
#include "base/files/active_file_system.h"
#include "base/machine_architecture.h"
#include "base/paths.h"
#include "base/process/active_command.h"
#include "base/process/active_shell.h"
#include "base/process/shell_quote.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/in_memory_user_defaults.h"
#include "homebrew/run_brew.h"
#include "launchers/active_application_launcher.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "support/in_memory_shared_preferences.h"
#include "support/recording_alert_presenter.h"
#include "support/recording_main_menu.h"
#include "support/recording_shell.h"

#include <QSet>

#include <atomic>

#include <memory>

// An Intel Mac in memory on which every environment check passes: Homebrew at /usr/local with
// PHP, Valet 4.1.2 trusted by sudo, a readable services list and Valet's configuration. Tests
// break one thing at a time. The doubles stay in place for the fixture's lifetime.
class StartupTestMachine {
public:
  // A launcher that finds exactly the names it was given.
  class Launcher : public ApplicationLauncher {
  public:
    QSet<QString> installed;
    bool isInstalled(const QString& name, std::chrono::milliseconds) override {
      return installed.contains(name);
    }
    void open(const QString&, const QString&) override {}
  };

  // The recording shell, with a Valet that can be made to hang until its time-out.
  class Shell : public RecordingShell {
  public:
    std::atomic<bool> valetHangs{false};
    AttachedOutput attach(const QString& command, const OutputHandler& handler,
                          double timeout) override {
      if (valetHangs && command == QLatin1String("valet --version")) {
        RecordingShell::attach(command, handler, timeout);
        throw ShellError(ShellError::timedOut);
      }
      return RecordingShell::attach(command, handler, timeout);
    }
  };

  StartupTestMachine() {
    overrideMachineArchitecture(QStringLiteral("x86_64"));

    shell->setAnswer(QStringLiteral("ls /usr/local/opt | grep php"), out("php\nphp@8.2\n"));
    shell->setAnswer(QStringLiteral("cat /etc/sudoers.d/brew"),
                     out("Cmnd_Alias BREW = /usr/local/bin/brew *\n"));
    shell->setAnswer(QStringLiteral("cat /etc/sudoers.d/valet"),
                     out("Cmnd_Alias VALET = /usr/local/bin/valet *\n"));
    shell->setAnswer(QStringLiteral("/usr/local/bin/brew tap"), out("homebrew/services\n"));
    shell->setAnswer(servicesInfoCommand(), out("[]\n"));
    shell->setAnswer(QStringLiteral("which node"), out("/usr/local/bin/node\n"));
    setValetAnswer("Laravel Valet 4.1.2\n");

    files->setFile(QStringLiteral("/usr/local/bin/brew"), FakeFile::binary());
    files->setFile(QStringLiteral("/usr/local/bin/php"), FakeFile::binary());
    files->setFile(QStringLiteral("/usr/local/bin/valet"), FakeFile::binary());
    files->createIntermediateDirectories(home(".config/valet"));
    writeValetConfiguration();
  }

  // A path under the in-memory home folder ("~" is expanded by only some operations).
  static QString home(const char* relative) {
    return TestableFileSystem::defaultHomeDirectory() + QLatin1Char('/') + QLatin1String(relative);
  }

  static ShellOutput out(const char* text) { return {QString::fromUtf8(text), {}}; }

  static QString servicesInfoCommand() {
    return brewCommandLine(QStringLiteral("services info ") +
                               shellQuote(QStringLiteral("dnsmasq")) + QStringLiteral(" --json"),
                           true);
  }

  void setValetAnswer(const char* text) {
    shell->setAnswer(QStringLiteral("valet --version"), out(text));
  }

  // A configuration that decodes; each call writes a new file, so the next load is a new one.
  void writeValetConfiguration() {
    files->setFile(home(".config/valet/config.json"),
                   FakeFile::text(QStringLiteral("{\"tld\": \"test\", \"paths\": []}")));
  }

  // Made before the doubles below are put in place.
  const bool prepared = prepareProcess();
  std::shared_ptr<Shell> shell = std::make_shared<Shell>();
  std::shared_ptr<TestableFileSystem> files = std::make_shared<TestableFileSystem>();
  std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  std::shared_ptr<Launcher> launcher = std::make_shared<Launcher>();
  std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();

private:
  // The shared preferences over in-memory settings, and, under what the fixture puts in place,
  // what background work of the engine may still reach once a test has ended: doubles, never
  // the machine's own shell, disk or settings.
  static bool prepareProcess() {
    inMemorySharedPreferences();
    static const bool installed = [] {
      ActiveShell::install(std::make_shared<TestableShell>());
      ActiveFileSystem::install(std::make_shared<TestableFileSystem>());
      ActiveCommand::install(std::make_shared<TestableCommand>());
      ActiveUserDefaults::install(std::make_shared<InMemoryUserDefaults>());
      return true;
    }();
    return installed;
  }

  ActiveShell::Override shellOverride{shell};
  ActiveFileSystem::Override filesOverride{files};
  ActiveCommand::Override commandOverride{std::make_shared<TestableCommand>()};
  ActiveAlertPresenter::Override alertsOverride{alerts};
  ActiveMainMenu::Override menuOverride{menu};
  ActiveApplicationLauncher::Override launcherOverride{launcher};
  ActiveUserDefaults::Override defaultsOverride{defaults};
  Paths::PrefixOverride prefix{Paths::HomebrewDir::usr};
};
