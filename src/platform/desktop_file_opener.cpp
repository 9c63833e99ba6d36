/*
 * Moves each request to the main thread with its own copy of the path, and reports nothing back to
 * the caller. Revealing makes an asynchronous D-Bus call and falls back to opening the containing
 * folder, at once when there is no session bus or later when the call fails.
 */
#include "platform/desktop_file_opener.h"

#include "base/jobs/jobs.h"
#include "base/log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

void open(const QString& path) {
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
    Log::warning(QStringLiteral("The desktop could not open ") + path);
  }
}

void reveal(const QString& path) {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    open(QFileInfo(path).absolutePath());
    return;
  }
  const QString service = QStringLiteral("org.freedesktop.FileManager1");
  QDBusMessage call =
      QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                     service, QStringLiteral("ShowItems"));
  // ShowItems takes a list of URIs, not plain paths, and a startup id, which is left empty.
  call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [path](QDBusPendingCallWatcher* finished) {
                     // The watcher has no parent and must dispose of itself; deleteLater() waits
                     // until its own signal has finished.
                     finished->deleteLater();
                     if (QDBusPendingReply<>(*finished).isError()) {
                       open(QFileInfo(path).absolutePath());
                     }
                   });
}

}  // namespace

void DesktopFileOpener::openWithDefaultApplication(const QString& path) {
  Jobs::onMainThread([path] { open(path); });
}

void DesktopFileOpener::revealInFileManager(const QString& path) {
  Jobs::onMainThread([path] { reveal(path); });
}
