#pragma once

#include "base/settings/preference_name.h"

#include <QString>

struct Announcement;

// The one road by which the program tells the user that a long operation has ended. Each kind of
// announcement has a boolean preference of its own, so the user can silence them one by one.
class LocalNotification {
public:
  // Posts `title` and `subtitle` (already localised; the subtitle is shown as the body) through
  // ActiveNotificationPoster when the boolean `preference` is on; otherwise does nothing at all.
  // Returns at once; any thread.
  static void send(const QString& title, const QString& subtitle, PreferenceName preference);

  // The same for one of the program's ready-made announcements.
  static void send(const Announcement& announcement);
};
