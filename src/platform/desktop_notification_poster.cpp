/*
 * Carries a notification from any thread to the desktop, with the tray icon as a fallback. post()
 * hands a copy to the main thread, where deliver() sends the D-Bus call and a watcher waits for
 * the answer. An error that means no service is present leads to the tray; another error is only
 * logged. The job and the watcher each hold the shared state, so a delivery can finish after the
 * poster is gone.
 */
#include "platform/desktop_notification_poster.h"

#include "base/jobs/jobs.h"
#include "base/log.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QVariantMap>

// The bus function is fixed at construction, while the tray function can be replaced later without
// a lock, hence its tie to one thread.
struct DesktopNotificationPoster::State {
  const BusConnection bus;
  TrayMessage trayMessage;  // main thread only
};

namespace {

using State = std::shared_ptr<DesktopNotificationPoster::State>;

// The same string serves as bus name and as interface name in the call.
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

// Errors that mean nobody on the bus shows notifications, as opposed to a service that refused.
bool meansNoService(const QDBusError& error) {
  // The Spawn prefix covers the bus failing to start a service on demand. An error such as
  // AccessDenied matches nothing here, so it is logged and not shown on the tray.
  return error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::Disconnected ||
         error.name() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner") ||
         error.name().startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn."));
}

void showOnTray(const State& state, const UserNotification& notification, const QString& reason) {
  // The function is tested before it is called, since calling an empty std::function throws.
  if (state->trayMessage && state->trayMessage(notification.title, notification.body)) {
    Log::performance(
        QStringLiteral("No notification service (%1); shown on the tray icon.").arg(reason));
    return;
  }
  Log::error(QStringLiteral("The notification \"%1\" could not be shown (%2) and there is no "
                            "tray icon to show it on.")
                 .arg(notification.title, reason));
}

// The argument order and types are fixed by the Notify method: the replaced id must be unsigned,
// hence 0u, as a plain 0 would be sent as a signed integer and change the call's signature.
QDBusMessage notifyCall(const UserNotification& notification) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(service, objectPath, service, QStringLiteral("Notify"));
  // A replaced id of 0 makes every notification a new one; -1 leaves the time-out to the desktop.
  call << QStringLiteral("Corvane") << 0u << QString() << notification.title << notification.body
       << QStringList() << QVariantMap() << -1;
  return call;
}

void deliver(const State& state, const UserNotification& notification) {
  const QDBusConnection connection = state->bus();
  if (!connection.isConnected()) {
    showOnTray(state, notification, QStringLiteral("there is no session bus"));
    return;
  }
  auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(notifyCall(notification)));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [state, notification](QDBusPendingCallWatcher* finished) {
                     // The watcher has no parent, so it deletes itself after its one signal.
                     finished->deleteLater();
                     const QDBusPendingReply<uint> reply = *finished;
                     if (!reply.isError()) {
                       return;
                     }
                     if (meansNoService(reply.error())) {
                       showOnTray(state, notification, reply.error().message());
                     } else {
                       const QDBusError error = reply.error();
                       // Some errors carry no message; the error name then keeps the log line from
                       // being blank.
                       Log::error(error.message().isEmpty() ? error.name() : error.message());
                     }
                   });
}

}  // namespace

// The tray function starts out empty, so until setTrayMessage is called a missing service ends in
// a logged error.
DesktopNotificationPoster::DesktopNotificationPoster(BusConnection bus)
    : state(std::make_shared<State>(State{std::move(bus), {}})) {
}

void DesktopNotificationPoster::setTrayMessage(TrayMessage show) {
  state->trayMessage = std::move(show);
}

DesktopNotificationPoster::TrayMessage DesktopNotificationPoster::showingOn(QSystemTrayIcon* icon) {
  // QPointer turns null when the icon is destroyed, so this function may outlive the icon and then
  // returns false.
  return [icon = QPointer<QSystemTrayIcon>(icon)](const QString& title, const QString& body) {
    if (!icon || !icon->isVisible()) {
      return false;
    }
    icon->showMessage(title, body);
    return true;
  };
}

void DesktopNotificationPoster::post(const UserNotification& notification) {
  // Copies the shared pointer instead of capturing this, which could dangle by the time the job
  // runs.
  Jobs::onMainThread([state = state, notification] { deliver(state, notification); });
}
