#include "app/startup/environment_manager.h"

#include "base/process/active_shell.h"
#include "base/text/version_extractor.h"
#include "valet/valet.h"

EnvironmentManager::Values EnvironmentManager::values() const {
  const std::lock_guard lock(mutex);
  return recorded;
}

void EnvironmentManager::process() {
  const QString output = ActiveShell::shared()->capture(valetVersionCommand()).out;
  const bool answered = output.contains(QLatin1String("Laravel Valet"));
  if (answered) {
    if (const auto version = valetVersionFrom(output)) {
      Valet::shared().setVersion(*version);
    }
  }
  const std::lock_guard lock(mutex);
  recorded[EnvironmentProperty::hasValetInstalled] = answered;
}

std::optional<VersionNumber> EnvironmentManager::valetVersionFrom(const QString& output) {
  if (!output.contains(QLatin1String("Laravel Valet"))) {
    return std::nullopt;
  }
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
