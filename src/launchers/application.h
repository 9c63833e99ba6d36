#pragma once

#include "base/settings/custom_prefs.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

// A program a site's folder can be opened with, known by the name under which the system finds
// it. Immutable, so it may be shared between threads. Finding and starting it is the job of the
// active ApplicationLauncher.
class Application {
public:
  // `browser` is never assigned; `userSupplied` marks the names of the configuration file.
  enum class AppType { editor, browser, gitGui, terminal, userSupplied };

  // A check that has not answered by then counts as "not installed".
  static constexpr std::chrono::milliseconds detectionTimeout{2000};

  Application(QString name, AppType type);

  const QString& name() const { return nameValue; }
  AppType type() const { return typeValue; }

  bool operator==(const Application&) const = default;

  // Hands `path` (a file or folder) to the program in a background job and returns at once; the
  // outcome is not looked at.
  void openDirectoryWithFile(const QString& path) const;

  // Whether the program can be found. Blocks for up to detectionTimeout: background jobs only.
  bool isInstalled() const;

  // The well-known programs, in the order they are looked for.
  static const std::vector<Application>& presetApplications();

  // The preset programs that are installed, in table order. One check at a time, so a check that
  // hangs costs its time-out and no more, and the others still run.
  static std::vector<Application> detectPresetApplications();

  // One `userSupplied` application per name that is installed, in the order of the names,
  // checked one after another; a name given twice gives two entries.
  static std::vector<Application> detectUserSuppliedApplications(const QStringList& names);

  // What the start-up keeps: the installed presets, then the installed names of "scan_apps".
  static std::vector<Application> detectApplications(const CustomPrefs& preferences);

private:
  QString nameValue;
  AppType typeValue;
};
