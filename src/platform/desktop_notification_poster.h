#pragma once

#include "base/notifications/notification_poster.h"

#include <QDBusConnection>

#include <functional>
#include <memory>

class QSystemTrayIcon;

// Posts notifications to the desktop's notification service (org.freedesktop.Notifications on
// the session bus). Where there is no session bus, or no service on it, the notification is
// shown as a message of the tray icon instead. Nothing here waits for the desktop: the call
// goes out asynchronously and its answer is looked at when it comes.
class DesktopNotificationPoster : public NotificationPoster {
public:
  // Shows a notification as the tray icon's message; false when there is no icon to show it.
  using TrayMessage = std::function<bool(const QString& title, const QString& body)>;
  // The connection to post on, asked anew for each notification on the main thread.
  using BusConnection = std::function<QDBusConnection()>;

  explicit DesktopNotificationPoster(BusConnection bus = &QDBusConnection::sessionBus);

  // The fallback, set by whoever owns the tray icon once it exists. Main thread only.
  void setTrayMessage(TrayMessage show);
  // The fallback of `icon`: shows its message while the icon exists and is visible.
  static TrayMessage showingOn(QSystemTrayIcon* icon);

  // Any thread; the notification is sent from the main thread.
  void post(const UserNotification& notification) override;

  // What the calls still in flight share with the poster.
  struct State;

private:
  std::shared_ptr<State> state;
};
