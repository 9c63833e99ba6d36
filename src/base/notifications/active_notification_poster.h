#pragma once

#include "base/jobs/active_instance.h"
#include "base/notifications/notification_poster.h"

// The process-wide notification poster. The user interface installs the desktop's one at start
// and tests put a recording one in place; until then a notification is only logged.
class ActiveNotificationPoster
    : public ActiveInstance<NotificationPoster, ActiveNotificationPoster> {
public:
  static std::shared_ptr<NotificationPoster> makeDefault();
};
