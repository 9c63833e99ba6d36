#pragma once

#include "base/settings/preference_name.h"

#include <QString>

// The notifications the program posts: each one's localised texts and the preference that lets
// the user silence it.
struct Announcement {
  QString title;
  QString body;
  PreferenceName preference;

  bool operator==(const Announcement&) const = default;

  // The global PHP version is now `version` (major.minor).
  static Announcement versionChanged(const QString& version);
  static Announcement servicesRestarted();
  static Announcement servicesStopped();
  static Announcement presetApplied(const QString& presetName);
  static Announcement presetReverted();
  // HTTPS of the site `siteName` under Valet's `tld` was switched on (`secured`) or off.
  static Announcement secureToggled(const QString& siteName, const QString& tld, bool secured);
  static Announcement composerUpdated();
};
