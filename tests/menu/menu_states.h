#pragma once

#include "base/settings/preset.h"
#include "base/text/version_number.h"
#include "menu/menu_state.h"
#include "php/php_extension.h"

#include <memory>

// The states the layout tests build menus from.
namespace menu_states {

inline std::shared_ptr<PhpExtension> extension(const QString& line, const QString& file) {
  return std::make_shared<PhpExtension>(line, file);
}

// PHP 8.1.27 linked among four versions, Homebrew's plain php formula standing for 8.2; three
// extensions in two ini files; Xdebug in develop and debug mode; every display setting on; no
// presets, no revert snapshot and no warnings.
inline MenuState idle() {
  MenuState state;
  state.activeVersion = VersionNumber::make(QStringLiteral("8.1.27"));
  state.limits = ActivePhpInstallation::Limits{QStringLiteral("512MB"), QStringLiteral("64MB"),
                                               QStringLiteral("32MB")};
  const QString etc = QStringLiteral("/opt/homebrew/etc/php/8.1/");
  state.extensions = {
      extension(QStringLiteral("extension=\"intl.so\""), etc + QStringLiteral("php.ini")),
      extension(QStringLiteral(";extension=\"imagick.so\""), etc + QStringLiteral("php.ini")),
      extension(QStringLiteral("zend_extension=\"xdebug.so\""),
                etc + QStringLiteral("conf.d/ext-xdebug.ini")),
  };
  state.xdebugModes = QStringList{QStringLiteral("develop"), QStringLiteral("debug")};
  state.availableVersions = {QStringLiteral("8.3"), QStringLiteral("8.2"), QStringLiteral("8.1"),
                             QStringLiteral("7.4")};
  state.installedVersionNumbers = {
      {QStringLiteral("8.3"), VersionNumber::make(QStringLiteral("8.3.4"))},
      {QStringLiteral("8.2"), VersionNumber::make(QStringLiteral("8.2.16"))},
      {QStringLiteral("8.1"), VersionNumber::make(QStringLiteral("8.1.27"))},
      {QStringLiteral("7.4"), VersionNumber::make(QStringLiteral("7.4"))},
  };
  state.aliasVersion = QStringLiteral("8.2");
  return state;
}

inline Preset preset(const QString& name, std::optional<QString> version, int extensions) {
  Preset value;
  value.name = name;
  value.version = std::move(version);
  for (int i = 0; i < extensions; ++i) {
    value.extensions.insert(QStringLiteral("ext%1").arg(i), i % 2 == 0);
  }
  value.configuration.insert(QStringLiteral("memory_limit"), QStringLiteral("1G"));
  return value;
}

}  // namespace menu_states
