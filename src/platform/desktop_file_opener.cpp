#include "platform/desktop_file_opener.h"

#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/platform_dialect.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

bool fileManagerIsOffered(const QDBusConnection& bus) {
  const QDBusConnectionInterface* daemon = bus.interface();
  if (!daemon) {
    return false;
  }
  if (daemon->isServiceRegistered(fileManagerService).value()) {
    return true;
  }
  // A file manager that the bus starts on demand is listed as activatable only.
  const QDBusMessage request = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
  const QDBusMessage reply = bus.call(request, QDBus::Block, 1000);
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().first().toStringList().contains(fileManagerService);
}

void openUrlOnDesktop(const QUrl& url) {
  if (!QDesktopServices::openUrl(url)) {
    Log::warning(QStringLiteral("The desktop could not open ") + url.toString());
  }
}

}  // namespace

DesktopFileOpener::DesktopFileOpener()
    : DesktopFileOpener(Desktop{
          &openUrlOnDesktop, [](const QList<QUrl>& items, std::function<void()> failed) {
            return showItemsOverDBus(QDBusConnection::sessionBus(), items, std::move(failed));
          }}) {
}

DesktopFileOpener::DesktopFileOpener(Desktop desktop) : desktop(std::move(desktop)) {
}

void DesktopFileOpener::openWithDefaultApplication(const QString& path) {
  Jobs::onMainThread([open = desktop.openUrl, url = QUrl::fromLocalFile(path)] { open(url); });
}

void DesktopFileOpener::revealInFileManager(const QString& path) {
  Jobs::onMainThread([desktop = desktop, path] { reveal(desktop, path); });
}

void DesktopFileOpener::reveal(const Desktop& desktop, const QString& path) {
  if constexpr (PlatformDialect::isMacOS) {
    QProcess::startDetached(QStringLiteral("/usr/bin/open"), {QStringLiteral("-R"), path});
    return;
  }
  const QUrl folder = QUrl::fromLocalFile(folderToOpen(path));
  const auto open = desktop.openUrl;
  if (!desktop.showItems({QUrl::fromLocalFile(path)}, [open, folder] { open(folder); })) {
    open(folder);
  }
}

QString DesktopFileOpener::folderToOpen(const QString& path) {
  const QFileInfo info(path);
  if (path.endsWith(QLatin1Char('/')) || info.isDir()) {
    return path;
  }
  return info.absolutePath();
}

bool DesktopFileOpener::showItemsOverDBus(QDBusConnection bus, const QList<QUrl>& items,
                                          std::function<void()> failed) {
  if (!bus.isConnected() || !fileManagerIsOffered(bus)) {
    return false;
  }
  QStringList uris;
  for (const QUrl& item : items) {
    uris << QString::fromUtf8(item.toEncoded());
  }
  QDBusMessage request = QDBusMessage::createMethodCall(
      fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"), fileManagerService,
      QStringLiteral("ShowItems"));
  request << uris << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(request));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [failed = std::move(failed)](QDBusPendingCallWatcher* call) {
                     if (call->isError()) {
                       Log::warning(QStringLiteral("The file manager did not show the item: ") +
                                    call->error().message());
                       failed();
                     }
                     call->deleteLater();
                   });
  return true;
}
