#pragma once

#include "base/text/version_number.h"

#include <QString>

#include <optional>

// What the status item's picture depends on, taken on the main thread at one moment.
struct StatusIconState {
  // A long operation holds the PHP environment.
  bool busy = false;
  // "use_dynamic_icon": the version is drawn; otherwise the static icon shows.
  bool dynamicIcon = true;
  // "full_php_in_menu_bar": major.minor.patch instead of major.minor.
  bool fullVersion = false;
  // "icon_type_to_display" as cached; none when it is absent.
  std::optional<QString> iconType = QStringLiteral("php");
  // The linked PHP's version; none when it could not be read.
  std::optional<VersionNumber> version;

  // The state of the process's PHP environment and settings now.
  static StatusIconState current();
};
