#include "launchers/open_tool_launcher.h"

#include "base/doubles/testable_shell.h"
#include "base/process/active_shell.h"
#include "base/process/shell_quote.h"

#include <utility>

OpenToolLauncher::OpenToolLauncher(QString tool) : tool(std::move(tool)) {
}

QString OpenToolLauncher::findCommand(const QString& name) const {
  return tool + QStringLiteral(" -Ra ") + shellQuote(name);
}

QString OpenToolLauncher::openCommand(const QString& name, const QString& path) const {
  return tool + QStringLiteral(" -a ") + shellQuote(name) + QLatin1Char(' ') + shellQuote(path);
}

bool OpenToolLauncher::isInstalled(const QString& name, std::chrono::milliseconds timeout) {
  const std::shared_ptr<ShellProtocol> shell = ActiveShell::shared();
  AttachedOutput result;
  try {
    result = shell->attach(
        findCommand(name), [](const QString&, ShellStream) {},
        std::chrono::duration<double>(timeout).count());
  } catch (const ShellError&) {
    return false;
  }
  if (dynamic_cast<TestableShell*>(shell.get()) != nullptr) {
    return result.output.err.isEmpty();
  }
  return result.process.succeeded();
}

void OpenToolLauncher::open(const QString& name, const QString& path) {
  ActiveShell::shared()->runQuietly(openCommand(name, path));
}
