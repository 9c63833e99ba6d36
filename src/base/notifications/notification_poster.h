#pragma once

#include <QString>

// One user notification, texts already localised. Each one is new: nothing is ever replaced or
// withdrawn, so two of the same kind show as two.
struct UserNotification {
  QString identifier;  // a fresh random UUID, upper-case 8-4-4-4-12
  QString title;
  QString body;

  bool operator==(const UserNotification&) const = default;
};

// Shows notifications to the user on the desktop. The engine has already decided that this one
// is wanted; the poster only delivers it.
class NotificationPoster {
public:
  virtual ~NotificationPoster() = default;
  // Hands the notification to the desktop and returns without waiting for it to be shown. May be
  // called from any thread. A failure is logged by the poster as one error line and goes no
  // further: the caller's operation has done its work whether or not the user sees this.
  virtual void post(const UserNotification& notification) = 0;
};
