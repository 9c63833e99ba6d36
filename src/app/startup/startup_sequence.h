#pragma once

#include "app/startup/startup_services.h"

#include <QString>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

class EnvironmentManager;
class QObject;
class QTimer;

// Brings the application from a bare status item to a working menu: probes Valet, runs the
// environment checks and, once they pass, loads the PHP, Valet and Homebrew state in a fixed
// order, builds the menu, starts the background work (doctor, ini watchers, the periodic refresh),
// counts the launch, greets a first-time user, checks for updates and offers to switch back to
// the PHP version last chosen. A failed check ends in the cannot-start alert, whose retry runs
// the whole sequence again and whose close button ends the process with status 1.
//
// Made and started on the main thread, and kept until the process ends. The sequence itself runs
// in a background job; its steps that belong to the main thread are handed there and awaited, so
// the main thread is never blocked while commands run.
class StartupSequence {
public:
  static constexpr std::chrono::milliseconds standardRefreshInterval{60000};

  explicit StartupSequence(StartupServices services = StartupServices::standard(),
                           std::chrono::milliseconds refreshInterval = standardRefreshInterval);
  ~StartupSequence();
  StartupSequence(const StartupSequence&) = delete;
  StartupSequence& operator=(const StartupSequence&) = delete;

  // Main thread; returns at once. The future is ready when this run has ended: after the passed
  // sequence's last step, or once the cannot-start alert has been put on screen (a retry is a
  // new run).
  std::shared_future<void> startup();

  // The run started last (a retry starts a new one); main thread.
  std::shared_future<void> latestRun() const { return latest; }

  // How many times the refresh timer has fired (for tests); main thread.
  int refreshCount() const { return refreshes; }
  bool refreshTimerRunning() const;

  // The line "Detected applications: " writes: ["A", "B"], or [] for none.
  static QString applicationListText(const std::vector<Application>& applications);

private:
  void run(EnvironmentManager& environment);
  void onEnvironmentPass();
  void onEnvironmentFail();
  void detectApplications();
  void startRefreshTimer();
  void countLaunch();
  void loadValet();

  StartupServices services;
  std::chrono::milliseconds interval;
  // Main-thread calls of the sequence go through it, so none runs once the sequence is gone.
  std::unique_ptr<QObject> context;
  std::unique_ptr<QTimer> timer;
  int refreshes = 0;
  std::shared_future<void> latest;
};
