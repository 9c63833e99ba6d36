#pragma once

#include "launchers/application_launcher.h"
#include "launchers/desktop_entry_launcher.h"
#include "launchers/open_tool_launcher.h"

// The launcher of this platform: macOS's open tool there; elsewhere the desktop entries, except
// while the in-memory shell stands in, whose canned answers describe the open tool's commands
// and which must not let a test start real programs.
class PlatformApplicationLauncher : public ApplicationLauncher {
public:
  bool isInstalled(const QString& name, std::chrono::milliseconds timeout) override;
  void open(const QString& name, const QString& path) override;

private:
  ApplicationLauncher& current();

  OpenToolLauncher openTool;
  DesktopEntryLauncher desktopEntries;
};
