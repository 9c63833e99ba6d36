#include "launchers/platform_application_launcher.h"

#include "base/doubles/testable_shell.h"
#include "base/platform_dialect.h"
#include "base/process/active_shell.h"

bool PlatformApplicationLauncher::isInstalled(const QString& name,
                                              std::chrono::milliseconds timeout) {
  return current().isInstalled(name, timeout);
}

void PlatformApplicationLauncher::open(const QString& name, const QString& path) {
  current().open(name, path);
}

ApplicationLauncher& PlatformApplicationLauncher::current() {
  if (PlatformDialect::isMacOS || dynamic_cast<TestableShell*>(ActiveShell::shared().get())) {
    return openTool;
  }
  return desktopEntries;
}
