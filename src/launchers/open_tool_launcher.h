#pragma once

#include "launchers/application_launcher.h"

#include <QString>

// Finds and starts programs with macOS's open tool, through the active shell. The tool's path is
// ours (a test puts a script of its own in its place), never a value from outside; names and
// paths enter the command line as one quoted word each.
class OpenToolLauncher : public ApplicationLauncher {
public:
  static constexpr const char* systemOpenTool = "/usr/bin/open";

  explicit OpenToolLauncher(QString tool = QLatin1String(systemOpenTool));

  // "/usr/bin/open -Ra 'Visual Studio Code'"
  QString findCommand(const QString& name) const;
  // "/usr/bin/open -a 'Visual Studio Code' '/Users/me/Sites/shop'"
  QString openCommand(const QString& name, const QString& path) const;

  // The open tool's exit status decides; the in-memory shell has no process and so no exit
  // status, and there an empty standard error means found.
  bool isInstalled(const QString& name, std::chrono::milliseconds timeout) override;
  void open(const QString& name, const QString& path) override;

private:
  QString tool;
};
