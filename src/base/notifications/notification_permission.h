#pragma once

#include "base/jobs/active_instance.h"

#include <QString>

#include <functional>
#include <optional>

// Asks the desktop whether the application may show notifications as alerts. Where the desktop
// asks no one (Linux's notification service), the answer is yes at once.
class NotificationPermission {
public:
  // Called once, on a thread of the desktop's choosing; `error` describes a failed request.
  using Answer = std::function<void(bool granted, const std::optional<QString>& error)>;

  virtual ~NotificationPermission() = default;
  virtual void requestAlertPermission(Answer answer) = 0;
};

class GrantedNotificationPermission : public NotificationPermission {
public:
  void requestAlertPermission(Answer answer) override { answer(true, std::nullopt); }
};

class ActiveNotificationPermission
    : public ActiveInstance<NotificationPermission, ActiveNotificationPermission> {
public:
  static std::shared_ptr<NotificationPermission> makeDefault() {
    return std::make_shared<GrantedNotificationPermission>();
  }
};
