/*
 * Checks the preference first, and only then makes an identifier and hands the notification to the
 * active poster. A ready-made announcement is unpacked and takes the same path.
 */
#include "base/notifications/local_notification.h"

#include "base/notifications/active_notification_poster.h"
#include "base/notifications/announcement.h"
#include "base/settings/preferences.h"

#include <QUuid>

void LocalNotification::send(const QString& title, const QString& subtitle,
                             PreferenceName preference) {
  if (!Preferences::shared().isEnabled(preference)) {
    return;
  }
  // QUuid writes its hex digits in lower case, hence the conversion.
  const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  ActiveNotificationPoster::shared()->post(UserNotification{identifier, title, subtitle});
}

void LocalNotification::send(const Announcement& announcement) {
  send(announcement.title, announcement.body, announcement.preference);
}
