/*
 * Starts a dbus-daemon on a socket in a temporary folder and hands out named connections to it.
 * The constructor writes the configuration, starts the process and reads the address it prints,
 * and the connections use that address. A failed step leaves a reason instead of throwing, so look
 * at unavailable() before connecting. The destructor drops the connections, then stops the daemon.
 */
#pragma once

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

// A bus daemon of the test's own, with no service files, so that nothing is started on demand.
class PrivateBus {
public:
  PrivateBus() {
    const QString config = folder.path() + QStringLiteral("/bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
      failure = "its configuration file could not be written";
      return;
    }
    file.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(folder.path())
                   .toUtf8());
    // Closing flushes the text to disk before the daemon reads it.
    file.close();
    daemon.setStandardErrorFile(QProcess::nullDevice());
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                  QStringLiteral("--config-file=") + config});
    if (!daemon.waitForStarted(10000)) {
      failure = "dbus-daemon could not be started: " + daemon.errorString().toStdString();
      return;
    }
    // Output may arrive in pieces, so this waits for a whole line. It ends early when the daemon
    // exits or stays silent for ten seconds; an empty line then counts as failure.
    while (!daemon.canReadLine() && daemon.waitForReadyRead(10000)) {
    }
    address = QString::fromUtf8(daemon.readLine()).trimmed();
    if (address.isEmpty()) {
      failure = "dbus-daemon printed no address";
    }
  }

  ~PrivateBus() {
    // QtDBus keeps connections by name for the whole process, so they would outlast this object.
    for (const QString& name : names) {
      QDBusConnection::disconnectFromBus(name);
    }
    if (daemon.state() != QProcess::NotRunning) {
      daemon.terminate();
      if (!daemon.waitForFinished(5000)) {
        daemon.kill();
        daemon.waitForFinished(5000);
      }
    }
  }

  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Why the bus is not there, or nothing.
  const std::optional<std::string>& unavailable() const { return failure; }

  // A connection of its own: the service and the poster must not share one.
  QDBusConnection connect() {
    // QtDBus returns the existing connection for a repeated name, so each call makes a new one:
    // corvane-test-0, then corvane-test-1.
    const QString name = QStringLiteral("corvane-test-%1").arg(names.size());
    names.push_back(name);
    return QDBusConnection::connectToBus(address, name);
  }

private:
  // Declared before the daemon and so destroyed after it, because the socket lies in here.
  QTemporaryDir folder;
  QProcess daemon;
  QString address;
  std::optional<std::string> failure;
  std::vector<QString> names;
};
