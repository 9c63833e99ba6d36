#pragma once

#include "base/notifications/notification_poster.h"

#include <mutex>
#include <vector>

// A notification poster for tests: keeps every notification it is given, from any thread.
class RecordingNotificationPoster : public NotificationPoster {
public:
  void post(const UserNotification& notification) override {
    const std::lock_guard lock(mutex);
    posted.push_back(notification);
  }

  std::vector<UserNotification> notifications() const {
    const std::lock_guard lock(mutex);
    return posted;
  }

private:
  mutable std::mutex mutex;
  std::vector<UserNotification> posted;
};
