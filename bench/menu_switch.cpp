// A global switch chosen in the status menu, from the entry's action to the validated switch's
// notification, against the Homebrew work alone (InternalSwitcher) on the same fake: every
// Homebrew call takes 100 ms and four versions are installed. What the menu adds (the busy claim,
// the busy image and menu, the installation read anew, the delegate's validation and
// announcement on the main thread) should be lost in the noise of the calls. A and B are measured
// in alternation; the median of the per-pair ratios is printed (target <= 1.05).

#include "base/alerts/active_alert_presenter.h"
#include "base/doubles/testable_command.h"
#include "base/doubles/testable_file_system.h"
#include "base/files/active_file_system.h"
#include "base/log.h"
#include "base/notifications/active_notification_poster.h"
#include "base/paths.h"
#include "base/process/active_command.h"
#include "base/process/active_shell.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/in_memory_user_defaults.h"
#include "base/settings/preferences.h"
#include "menu/main_menu.h"
#include "php/active_php_installation.h"
#include "php/internal_switcher.h"
#include "php/php_env.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr auto callTime = std::chrono::milliseconds(100);

// Every command takes as long as a Homebrew call does, and does nothing else.
class SlowShell : public ShellProtocol {
public:
  QString PATH() const override { return {}; }
  ShellOutput capture(const QString&) override {
    std::this_thread::sleep_for(callTime);
    return {};
  }
  void runQuietly(const QString& command) override { capture(command); }
  AttachedOutput attach(const QString& command, const OutputHandler&, double) override {
    return {{}, capture(command)};
  }
};

class CountingPoster : public NotificationPoster {
public:
  void post(const UserNotification&) override { ++count; }
  std::atomic<int> count{0};
};

// A switch that did not validate would ask; the benchmark answers no at once.
class DecliningAlerts : public AlertPresenter {
public:
  int showModal(const BetterAlertContent&) override {
    ++count;
    return ModalResponse::secondButton;
  }
  void showSheet(QObject*, const ConfirmationContent&) override {}
  std::atomic<int> count{0};
};

const QStringList installed = {QStringLiteral("8.3"), QStringLiteral("8.2"), QStringLiteral("8.1"),
                               QStringLiteral("8.0")};
const QString target = QStringLiteral("8.1");

SwitchEnvironment switchEnvironment() {
  return SwitchEnvironment{installed, QStringLiteral("8.3"), false, {}};
}

// The machine in memory: the slow shell, files with each version's default pool, the linked
// version answering 8.1, and settings that live only in this process.
struct FakeMachine {
  FakeMachine() {
    for (const QString& version : installed) {
      files->setFile(InternalSwitcher::defaultPoolPath(version),
                     FakeFile::text(QStringLiteral("[www]")));
    }
    command->setCommand(QStringLiteral("/usr/local/bin/php-config --version"),
                        QStringLiteral("8.1.3"));
  }

  std::shared_ptr<SlowShell> shell = std::make_shared<SlowShell>();
  std::shared_ptr<TestableFileSystem> files = std::make_shared<TestableFileSystem>();
  std::shared_ptr<TestableCommand> command = std::make_shared<TestableCommand>();
  std::shared_ptr<CountingPoster> poster = std::make_shared<CountingPoster>();
  std::shared_ptr<DecliningAlerts> alerts = std::make_shared<DecliningAlerts>();
  Paths::PrefixOverride intel{Paths::HomebrewDir::usr};
  ActiveShell::Override shellGuard{shell};
  ActiveFileSystem::Override filesGuard{files};
  ActiveCommand::Override commandGuard{command};
  ActiveUserDefaults::Override defaultsGuard{std::make_shared<InMemoryUserDefaults>()};
  ActiveNotificationPoster::Override posterGuard{poster};
  ActiveAlertPresenter::Override alertsGuard{alerts};
};

MainMenuSeams menuSeams() {
  MainMenuSeams seams;
  seams.readActiveInstallation = [] { return std::make_shared<const ActivePhpInstallation>(); };
  seams.switchSteps.performSwitch = [](const QString& version) {
    InternalSwitcher(switchEnvironment()).performSwitch(version);
  };
  seams.switchSteps.restartWatchers = [] {};
  seams.hasPlatformIssues = [] { return false; };
  seams.checkPhpFpm = [] {};
  return seams;
}

void runEventsUntil(const std::function<bool()>& done) {
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
}

// A: the menu's switch, until the notification of the validated switch has been posted and the
// busy state is gone.
double menuSwitchSeconds(MainMenu& menu, const FakeMachine& machine, PhpEnv& php) {
  const int before = machine.poster->count.load();
  const int alertsBefore = machine.alerts->count.load();
  const auto start = std::chrono::steady_clock::now();
  menu.dispatcher().perform(MenuAction::switchToPhpVersion, PhpVersionPayload{target});
  runEventsUntil([&] {
    return (machine.poster->count.load() > before || machine.alerts->count.load() > alertsBefore) &&
           !php.isBusy.load();
  });
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (machine.alerts->count.load() > alertsBefore) {
    std::fprintf(stderr, "The switch did not validate.\n");
  }
  return elapsed;
}

// B: the Homebrew work alone, on a worker as the menu runs it, the main thread kept responsive.
double switcherSeconds() {
  const auto start = std::chrono::steady_clock::now();
  std::atomic<bool> done{false};
  std::thread worker([&done] {
    InternalSwitcher(switchEnvironment()).performSwitch(target);
    done = true;
  });
  runEventsUntil([&done] { return done.load(); });
  worker.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double medianRatio = 0;
double medianMenuMs = 0;
double medianSwitcherMs = 0;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_MenuSwitchAgainstSwitcher(benchmark::State& state) {
  const FakeMachine machine;
  PhpEnv php;
  MainMenu menu(php, Preferences::shared(), menuSeams());
  std::vector<double> ratios;
  std::vector<double> menus;
  std::vector<double> switchers;
  int pair = 0;
  for (auto _ : state) {
    double a = 0;
    double b = 0;
    if (pair++ % 2 == 0) {
      a = menuSwitchSeconds(menu, machine, php);
      b = switcherSeconds();
    } else {
      b = switcherSeconds();
      a = menuSwitchSeconds(menu, machine, php);
    }
    ratios.push_back(a / b);
    menus.push_back(a);
    switchers.push_back(b);
  }
  // Let the last completion's jobs end before the menu and environment go.
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  runEventsUntil([&] { return std::chrono::steady_clock::now() > settle; });
  medianRatio = median(ratios);
  medianMenuMs = median(menus) * 1000;
  medianSwitcherMs = median(switchers) * 1000;
  state.counters["ratio"] = medianRatio;
  state.counters["menu_ms"] = medianMenuMs;
  state.counters["switcher_ms"] = medianSwitcherMs;
}

BENCHMARK(BM_MenuSwitchAgainstSwitcher)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  Log::shared().setVerbosity(Log::Verbosity::error);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf(
      "\nMenu switch to the notification / InternalSwitcher alone, median of 11 alternating "
      "pairs: %.0f ms / %.0f ms = %.3f (target <= 1.05) %s\n",
      medianMenuMs, medianSwitcherMs, medianRatio, medianRatio <= 1.05 ? "PASS" : "MISS");
  benchmark::Shutdown();
  return 0;
}
