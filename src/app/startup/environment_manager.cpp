/*
 * Asks Valet for its version through the shell and keeps, under a mutex, whether the answer names
 * Laravel Valet. A version that can be read goes to the shared Valet object; an answer that names
 * Valet without one still counts as installed.
 */
#include "app/startup/environment_manager.h"

#include "base/log.h"
#include "base/process/active_shell.h"
#include "base/text/version_extractor.h"
#include "valet/valet.h"

EnvironmentManager::Values EnvironmentManager::values() const {
  const std::lock_guard lock(mutex);
  return recorded;
}

void EnvironmentManager::process() {
  const QString output = valetVersionOutput();
  const bool answered = output.contains(QLatin1String("Laravel Valet"));
  if (answered) {
    if (const auto version = valetVersionFrom(output)) {
      Valet::shared().setVersion(*version);
    }
  }
  // Taken only after the shell command, which may last 15 seconds, so values() does not wait for
  // it.
  const std::lock_guard lock(mutex);
  recorded[EnvironmentProperty::hasValetInstalled] = answered;
}

QString EnvironmentManager::valetVersionOutput() {
  try {
    return ActiveShell::shared()
        ->attach(
            valetVersionCommand(), [](const QString&, ShellStream) {}, valetVersionTimeout)
        .output.out;
  } catch (const ShellError&) {
    Log::warning(QStringLiteral("`valet --version` did not answer within %1 seconds and was ended.")
                     .arg(valetVersionTimeout));
    return {};
  }
}

std::optional<VersionNumber> EnvironmentManager::valetVersionFrom(const QString& output) {
  if (!output.contains(QLatin1String("Laravel Valet"))) {
    return std::nullopt;
  }
  // Unreadable text and text that is no valid version both end as nothing, so callers see no
  // exception.
  const auto found = VersionExtractor::from(output);
  if (!found) {
    return std::nullopt;
  }
  try {
    return VersionNumber::make(*found);
  } catch (const VersionParseError&) {
    return std::nullopt;
  }
}
