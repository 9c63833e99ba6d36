#pragma once

#include "app/startup/environment_check.h"
#include "app/startup/process_exit.h"

#include <QList>

// The machine's fitness for the application, checked in a fixed order before anything loads:
// Homebrew and its PHP, Valet and sudo's rules for both, Homebrew's services list, Valet's
// configuration and version. The first check that fails stops the run and is explained in an
// alert. Some checks leave state that later steps use (the taps, Valet's configuration and
// version, the Composer executable).
class Startup {
public:
  // Builds the checks with their texts localised now and the Homebrew paths as they are now.
  // `exitProcess` is what the missing-Homebrew alert's quit button calls with status 1.
  explicit Startup(ProcessExit exitProcess = exitProcessNow);

  const QList<EnvironmentCheck>& checks() const { return list; }

  // Runs the checks one after another; true when every one passed. On the first failure the
  // check's alert is shown on the main thread and the run waits until it is dismissed. Blocks:
  // background jobs only.
  bool checkEnvironment() const;

  // Main thread. The failure alert of one check; returns when it is dismissed, unless its button
  // ends the process.
  void showFailureAlert(const EnvironmentCheck& check) const;

  // "Intel" for x86_64, "Apple Silicon" for arm64, any other name as it is.
  static QString architectureLabel(const QString& architecture);
  // The major versions of Valet the application works with.
  static const QList<qint64>& supportedValetMajorVersions();

private:
  static QList<EnvironmentCheck> makeChecks();

  QList<EnvironmentCheck> list;
  ProcessExit exit;
};
