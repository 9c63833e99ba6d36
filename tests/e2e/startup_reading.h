#pragma once

#include "base/paths.h"
#include "base/process/active_shell.h"
#include "php/active_php_installation.h"
#include "php/php_env.h"
#include "valet/valet.h"

#include <memory>

// Reads Valet's version and features and the PHP versions into a test's own models, as the
// start-up reads them into the shared ones.
inline void readAsAtStartUp(Valet& valet, PhpEnv& php) {
  const auto shell = ActiveShell::shared();
  valet.setVersion(
      VersionNumber::make(shell->capture(Paths::valet() + QStringLiteral(" --version")).out));
  valet.evaluateFeatureSupport();
  php.determinePhpAlias();
  php.detectPhpVersions(valet);
  php.setCurrentInstall(std::make_shared<const ActivePhpInstallation>());
}
