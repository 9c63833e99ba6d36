#pragma once

#include <QString>

#include <optional>

// A release of the application as the update check compares it: 5.7.2, optionally a pre-release
// suffix (5.8.0-dev) and a build number (5.7.2,1090 in the cask file, 5.7.2_1090 for the running
// application).
class AppVersion {
public:
  // The first release number in `text` with what follows it; nothing when there is none.
  static std::optional<AppVersion> from(const QString& text);

  // The release number without a trailing ".0" patch: 5.7.0 shows as 5.7, but 5.0 stays 5.0.
  QString displayVersion() const;

  QString version;
  std::optional<QString> build;
  std::optional<QString> suffix;
};
