/*
 * Supplies the fallback poster, which writes a notification's title and body to the info log and
 * shows nothing on the desktop.
 */
#include "base/notifications/active_notification_poster.h"

#include "base/log.h"

namespace {

class LoggingNotificationPoster : public NotificationPoster {
public:
  // The identifier is left out of the line.
  void post(const UserNotification& notification) override {
    Log::info(QStringLiteral("No notification poster is installed; not shown: ") +
              notification.title + QStringLiteral(" (") + notification.body + QLatin1Char(')'));
  }
};

}  // namespace

std::shared_ptr<NotificationPoster> ActiveNotificationPoster::makeDefault() {
  return std::make_shared<LoggingNotificationPoster>();
}
